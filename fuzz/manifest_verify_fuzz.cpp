// The release manifest from the update service: the envelope, the release record inside its
// payload, and the rules of an accepted release. Most inputs are payloads that this harness signs
// with the build tree's development release key, so the fuzzer gets past the signature.
#include <cstdint>
#include <string>

#include "dev_paths.hpp"
#include "fuzz_support.hpp"
#include "platform/hex.hpp"
#include "platform/json.hpp"
#include "platform/settings.hpp"
#include "updates/manifest.hpp"

namespace {

bool well_formed(const updates::Artifact& a) { return hex::is_64_digits(a.sha256) && a.size >= 1 && a.size <= updates::artifact_limit; }

// The envelope the service would send for this payload, signed over the string as it arrives.
std::string signed_envelope(std::string_view payload) {
  std::string sent = json::Value(std::string(payload)).dump(-1, ' ', false, json::Value::error_handler_t::replace);
  std::string unescaped = json::Value::parse(sent).get<std::string>();
  json::Ordered doc = json::Ordered::object();
  doc["payload"] = unescaped;
  json::Ordered signature = json::Ordered::array();
  for (unsigned char byte : fuzz::sign(unescaped, dev::release_private)) signature.push_back(byte);
  doc["signature"] = signature;
  return json::write(doc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // First byte: 's' signs the rest as a payload; anything else sends the rest as the envelope.
  const bool sign = data[0] == 's';
  std::string_view rest = fuzz::text_of(data + 1, size - 1);
  std::string bytes = sign ? signed_envelope(rest) : std::string(rest);

  auto release = updates::verify(bytes, build_settings());
  if (!release) {
    fuzz::require(std::string_view(release.error()) == "Release verification failed.", "the one error text");
    return 0;
  }
  // Whatever passes keeps every promise of an accepted release.
  fuzz::require(release->platform == updates::platform_tag, "platform tag");
  fuzz::require(release->revision != 0 && release->launcher_build != 0, "non-zero counters");
  fuzz::require(well_formed(release->game) && well_formed(release->launcher), "required artifacts well formed");
  fuzz::require(!release->mac_bundle || well_formed(*release->mac_bundle), "mac_bundle well formed");
  fuzz::require(!release->mac_executable || well_formed(*release->mac_executable), "mac_executable well formed");
  fuzz::require(!release->mac_game || (well_formed(release->mac_game->bundle) && well_formed(release->mac_game->executable)),
                "mac_game well formed");
  return 0;
}
