#include <cstdlib>
#include <string_view>

#include "assets/art.hpp"
#include "hub/documents.hpp"
#include "hub/hub.hpp"

namespace hub {

std::vector<Story> builtin_stories() {
  auto bytes = art::data("news.json");
  if (bytes) {
    auto stories = feed(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (stories) return std::move(*stories);
  }
  // A launcher built without valid stories is broken; the hub cannot run with none.
  std::abort();
}

}  // namespace hub
