// The one place a bundle tool's failure becomes the sentence the module returns.
#include "texts.hpp"
#include "updates/bundles/tools.hpp"

namespace updates::macos {

const char* text_of(ToolError error) {
  switch (error) {
    case ToolError::refused: return texts::app_update_pending;
    case ToolError::disk_refused: return texts::check_permissions;
    case ToolError::bad_archive: return texts::verification_failed;
  }
  return texts::verification_failed;
}

const char* game_root_text_of(ToolError error) {
  return error == ToolError::refused ? texts::check_permissions : text_of(error);
}

}  // namespace updates::macos
