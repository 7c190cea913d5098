#include "updates/delta/errors.hpp"

#include "texts.hpp"

namespace updates::delta {

const char* text_of(Error error) {
  switch (error) {
    case Error::unreachable: return texts::update_unreachable;
    case Error::session_expired: return texts::session_expired_sign_in;
    case Error::missing: return texts::release_unavailable;
    case Error::interrupted: return texts::download_interrupted;
    case Error::no_ranges: return texts::release_unavailable;
    case Error::dearer_than_zip: return texts::release_unavailable;
    case Error::wrong_piece: return texts::verification_failed;
    case Error::bad_index: return texts::verification_failed;
    case Error::disk: return texts::check_permissions;
  }
  return texts::verification_failed;
}

bool falls_back(Error error) {
  switch (error) {
    // The zip comes from the same service over the same line: what stopped the delta stops it.
    case Error::unreachable:
    case Error::session_expired:
    // What arrived is kept: the next run goes on from there instead of starting the zip.
    case Error::interrupted:
    // A signed manifest naming an index that is not sound: nothing of this release is trusted.
    case Error::bad_index:
    // The zip needs the same disk, and more of it.
    case Error::disk:
      return false;
    case Error::missing:
    case Error::no_ranges:
    case Error::dearer_than_zip:
    case Error::wrong_piece:
      return true;
  }
  return false;
}

}  // namespace updates::delta
