// The compiled-in build settings (see cmake/settings.cmake). In a folder of its own, outside
// q_base: the end-to-end launchers compile it again with settings of their own.
#include "platform/settings.hpp"

#include "build_settings.inc"
#include "platform/hex.hpp"

bool parse_key_hex(const std::string& hex, std::array<std::uint8_t, 32>& out) {
  if (hex.size() != 64) return false;
  for (std::size_t i = 0; i < 32; ++i) {
    int hi = hex::value(hex[2 * i]), lo = hex::value(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return true;
}

const Settings& build_settings() {
  static const Settings settings = [] {
    Settings s;
    s.service_origin = QUILLMERE_SERVICE_ORIGIN_VALUE;
    s.signin_origin = QUILLMERE_SIGNIN_ORIGIN_VALUE;
    s.trust_root = QUILLMERE_TRUST_ROOT_VALUE;
    parse_key_hex(QUILLMERE_RELEASE_KEY_VALUE, s.release_key);
    parse_key_hex(QUILLMERE_CODE_SIGNING_KEY_VALUE, s.code_signing_key);
    s.launcher_bundle_id = QUILLMERE_LAUNCHER_BUNDLE_ID_VALUE;
    s.game_bundle_id = QUILLMERE_GAME_BUNDLE_ID_VALUE;
    s.browser_command = QUILLMERE_BROWSER_COMMAND_VALUE;
    s.team_id = QUILLMERE_TEAM_ID_VALUE;
    s.min_revision = QUILLMERE_MIN_REVISION_VALUE;
    return s;
  }();
  return settings;
}
