/*
 * Tests that release manifests are verified, picked from a cache folder, compared for rollback and
 * named as expected. Most verification cases start from release_payload(), change one thing, sign
 * the result and pass the text to updates::verify, so a refusal comes from the changed field and
 * not from a stale signature. The envelope cases turn that round: the record stays good while the
 * signature or its wrapping is damaged. The cache cases write such texts into a fresh folder and
 * let updates::latest choose among them.
 */
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "dev_paths.hpp"
#include "platform/crypto.hpp"
#include "support/signing.hpp"
#include "support/temp_dir.hpp"
#include "texts.hpp"
#include "updates/manifest.hpp"

namespace {

using nlohmann::ordered_json;
using namespace test_updates;
namespace fs = std::filesystem;

// One edit to a valid payload and the verdict expected for it. `change` works in place, before
// signing. `name` becomes the test's suffix, so it must be unique and made of letters, digits and
// underscores.
struct PayloadCase {
  const char* name;
  std::function<void(ordered_json&)> change;
  bool accepted;
};

class PayloadRules : public testing::TestWithParam<PayloadCase> {};

TEST_P(PayloadRules, SignedPayloadIsJudgedByTheReleaseRules) {
  auto payload = release_payload();
  GetParam().change(payload);
  auto release = updates::verify(signed_manifest(payload), dev_settings());
  if (GetParam().accepted) {
    ASSERT_TRUE(release.has_value());
  } else {
    // Stops the test on an unexpected success, because error() is read next. Each refused case
    // expects the same text, so a broken rule is not told apart from any other.
    ASSERT_FALSE(release.has_value());
    EXPECT_STREQ(release.error(), texts::verification_failed);
  }
}

// One digit short of and one digit past the 64 of a SHA-256 in hex. At namespace scope the
// captureless lambdas below can use them.
const std::string hex63(63, 'a');
const std::string hex65(65, 'a');

// Numbers are judged by JSON type as well as value: 7.0 is refused for a revision though it equals
// 7, and "7" is refused too. The size limit is inclusive: 134217728 (128 * 1024 * 1024) passes and
// one byte more fails. An optional artifact may be missing, but once present it is checked, so a
// zero size inside mac_game refuses the whole manifest. Unknown keys are let through, so a payload
// can gain fields without being refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, PayloadRules,
    testing::Values(
        PayloadCase{"valid", [](ordered_json&) {}, true},
        PayloadCase{"other_platform", [](ordered_json& p) { p["platform"] = "macos-x86_64"; }, false},
        PayloadCase{"platform_case", [](ordered_json& p) { p["platform"] = "MACOS-ARM64"; }, false},
        PayloadCase{"revision_zero", [](ordered_json& p) { p["revision"] = 0; }, false},
        PayloadCase{"launcher_build_zero", [](ordered_json& p) { p["launcher_build"] = 0; }, false},
        PayloadCase{"revision_negative", [](ordered_json& p) { p["revision"] = -3; }, false},
        PayloadCase{"revision_fraction", [](ordered_json& p) { p["revision"] = 7.0; }, false},
        PayloadCase{"revision_string", [](ordered_json& p) { p["revision"] = "7"; }, false},
        PayloadCase{"size_zero", [](ordered_json& p) { p["game"]["size"] = 0; }, false},
        PayloadCase{"size_over_limit", [](ordered_json& p) { p["launcher"]["size"] = 134217729; }, false},
        PayloadCase{"size_at_limit", [](ordered_json& p) { p["launcher"]["size"] = 134217728; }, true},
        PayloadCase{"sha_63", [](ordered_json& p) { p["mac_bundle"]["sha256"] = hex63; }, false},
        PayloadCase{"sha_65", [](ordered_json& p) { p["mac_executable"]["sha256"] = hex65; }, false},
        PayloadCase{"sha_with_g", [](ordered_json& p) { p["game"]["sha256"] = std::string(63, 'a') + "g"; }, false},
        PayloadCase{"sha_upper_case", [](ordered_json& p) { p["game"]["sha256"] = std::string(64, 'A'); }, true},
        PayloadCase{"mac_game_inner_checked",
                    [](ordered_json& p) { p["mac_game"]["executable"]["size"] = 0; }, false},
        PayloadCase{"mac_game_without_executable", [](ordered_json& p) { p["mac_game"].erase("executable"); }, false},
        PayloadCase{"mac_game_absent", [](ordered_json& p) { p.erase("mac_game"); }, true},
        PayloadCase{"optionals_null",
                    [](ordered_json& p) {
                      // An explicit null counts the same as a missing key for the three optional
                      // entries.
                      p["mac_game"] = nullptr;
                      p["mac_bundle"] = nullptr;
                      p["mac_executable"] = nullptr;
                    },
                    true},
        PayloadCase{"optional_wrong_type", [](ordered_json& p) { p["mac_bundle"] = 5; }, false},
        PayloadCase{"unknown_key", [](ordered_json& p) { p["channel"] = {{"beta", true}}; }, true},
        PayloadCase{"missing_version", [](ordered_json& p) { p.erase("version"); }, false},
        PayloadCase{"missing_launcher", [](ordered_json& p) { p.erase("launcher"); }, false},
        PayloadCase{"expires_seconds", [](ordered_json& p) { p["expires"] = 1'800'000'000; }, true},
        PayloadCase{"expires_null", [](ordered_json& p) { p["expires"] = nullptr; }, true},
        PayloadCase{"expires_string", [](ordered_json& p) { p["expires"] = "1800000000"; }, false},
        PayloadCase{"expires_negative", [](ordered_json& p) { p["expires"] = -1; }, false},
        PayloadCase{"expires_fraction", [](ordered_json& p) { p["expires"] = 1.5; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected digests and sizes are the fixed ones that release_payload() fills in, so a change
// there has to be repeated here.
TEST(Verify, ReturnsTheWholeRecord) {
  auto release = updates::verify(signed_manifest(release_payload(42, 17)), dev_settings());
  ASSERT_TRUE(release.has_value());
  EXPECT_EQ(release->version, "1.4.2");
  EXPECT_EQ(release->revision, 42u);
  EXPECT_EQ(release->launcher_build, 17u);
  EXPECT_EQ(release->launcher, (updates::Artifact{std::string(64, 'b'), 2000}));
  ASSERT_TRUE(release->mac_game.has_value());
  EXPECT_EQ(release->mac_game->executable, (updates::Artifact{std::string(64, 'f'), 6000}));
  EXPECT_EQ(release->mac_bundle->size, 3000u);
}

// A manifest without `expires` reads as it always has and never goes out of date; one with it
// carries the value, and is out of date only more than a day after it.
TEST(Verify, ExpiryIsReadWhenPresentAndJudgedWithADayOfClockAllowance) {
  auto plain = updates::verify(signed_manifest(release_payload(42, 17)), dev_settings());
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->expires, std::nullopt);
  // Even the largest possible time does not make a manifest without `expires` out of date.
  EXPECT_FALSE(updates::out_of_date(*plain, UINT64_MAX));

  auto payload = release_payload(42, 17);
  payload["expires"] = 1'800'000'000;
  auto dated = updates::verify(signed_manifest(payload), dev_settings());
  ASSERT_TRUE(dated.has_value());
  EXPECT_EQ(dated->expires, 1'800'000'000u);
  // With `expires` cleared the dated record must equal the plain one, which shows that the extra
  // key alters no other field.
  auto without = *dated;
  without.expires.reset();
  EXPECT_EQ(without, *plain);
  // The edge is exact: 1,800,086,400 is still in date and 1,800,086,401 is not. The extremes guard
  // against unsigned wrap-around; now - expires, for instance, would come out huge for a clock at
  // 0.
  const struct {
    std::uint64_t now;
    bool out_of_date;
  } cases[] = {
      {0, false},
      {1'800'000'000, false},
      {1'800'000'000 + 86'400, false},
      {1'800'000'000 + 86'401, true},
      {UINT64_MAX, true},
  };
  for (const auto& c : cases) EXPECT_EQ(updates::out_of_date(*dated, c.now), c.out_of_date) << c.now;
}

TEST(Verify, SignatureAndEnvelopeFaultsAreRefused) {
  const std::string payload = release_payload().dump();
  const std::string signature = sign(payload, dev::release_private);
  auto good = envelope(payload, signature);
  // The untouched envelope has to pass first, or the refusals below would prove nothing.
  ASSERT_TRUE(updates::verify(good, dev_settings()).has_value());

  // Wraps the unchanged payload with a signature of any JSON shape, so the cases can break its
  // type, length or element range.
  auto with_signature = [&](const ordered_json& sig) {
    return ordered_json{{"payload", payload}, {"signature", sig}}.dump();
  };
  ordered_json bytes = ordered_json::parse(good)["signature"];
  ordered_json short_sig = bytes;
  // Drops the last of the 64 byte values.
  short_sig.erase(short_sig.size() - 1);
  ordered_json out_of_range = bytes;
  // 256 does not fit in a byte; cut down to eight bits it would silently become 0.
  out_of_range[0] = 256;
  ordered_json flipped = bytes;
  // XOR with 1 changes only the lowest bit, so the element stays within 0 to 255 and the array
  // still looks well formed.
  flipped[10] = (flipped[10].get<int>() ^ 1);

  // Re-serialised payload: same record, other spacing, so the signed bytes differ.
  std::string respaced = ordered_json::parse(payload).dump(1);
  // Same manifest, different release key: the refusal at the end of the test then depends on the
  // key alone.
  auto other_key_settings = dev_settings();
  other_key_settings.release_key = public_key(dev::bundle_private);

  // The duplicated-key text puts a second "payload" in front of the good one, so a parser that
  // keeps the last value would see a valid manifest. It is cut at the first colon of `good`, which
  // relies on "payload" being the first key there.
  const std::vector<std::pair<const char*, std::string>> refused = {
      {"signature as string", with_signature(crypto::hex(crypto::bytes_of(signature)))},
      {"63-byte signature", with_signature(short_sig)},
      {"byte over 255", with_signature(out_of_range)},
      {"flipped bit", with_signature(flipped)},
      {"re-serialised payload", envelope(respaced, signature)},
      {"trailing data", good + " {}"},
      {"duplicated key", R"({"payload":"x","payload":)" + good.substr(good.find(':') + 1)},
      {"not JSON", "payload"},
  };
  for (const auto& [name, bytes_text] : refused) {
    auto result = updates::verify(bytes_text, dev_settings());
    ASSERT_FALSE(result.has_value()) << name;
    EXPECT_STREQ(result.error(), texts::verification_failed) << name;
  }
  EXPECT_FALSE(updates::verify(good, other_key_settings).has_value());
}

TEST(Verify, DuplicatedKeyInsideSignedPayloadIsRefused) {
  std::string payload = release_payload().dump();
  // Position 1 is just after the opening brace, so the payload holds "revision" twice. It is
  // signed after the insertion, which leaves the repeated key as the reason for refusal.
  payload.insert(1, R"("revision":8,)");
  EXPECT_FALSE(updates::verify(envelope(payload, sign(payload, dev::release_private)), dev_settings()).has_value());
}

// Gives each test its own temporary folder. `temp` must stay declared before `dir`, which is
// initialised from it.
class CacheDir : public testing::Test {
 protected:
  // The stream is a temporary, so the file is flushed and closed by the end of the statement and
  // can be read at once.
  void put(const std::string& name, const std::string& bytes) { std::ofstream(dir / name, std::ios::binary) << bytes; }
  TempDir temp{"manifest"};
  const fs::path dir = temp.path();
};

TEST_F(CacheDir, LatestPicksTheHighestRevisionAndSkipsOversizedFiles) {
  put("7.json", signed_manifest(release_payload(7)));
  put("9.json", signed_manifest(release_payload(9)));
  // Newest of all and valid JSON once trailing spaces are skipped, but 9,000 bytes long.
  std::string big = signed_manifest(release_payload(30));
  // Revision 30 would win if the size were not checked.
  big.resize(9000, ' ');
  put("big.json", big);
  put("11.JSON", signed_manifest(release_payload(11)));  // extension is case-sensitive
  put("12.json.bak", signed_manifest(release_payload(12)));
  put("garbage.json", "{not json");
  auto unsigned_payload = release_payload(13).dump();
  // The signature has the right length but was not made from this payload; if it were accepted, 13
  // would beat 9.
  put("13.json", envelope(unsigned_payload, std::string(64, '\0')));

  ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);  // reading it would block

  // Non-blocking, so the read at the end fails at once when no event is queued instead of hanging
  // the test.
  int watch = ::inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  // Added after put() has written the file, so only later opens and reads are reported. Asking for
  // a file's size raises neither event.
  ASSERT_GE(::inotify_add_watch(watch, (dir / "big.json").c_str(), IN_OPEN | IN_ACCESS), 0);
  auto found = updates::latest(dir, dev_settings());
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->revision, 9u);
  char event[4096];
  EXPECT_LT(::read(watch, event, sizeof event), 0) << "big.json was opened";
  ::close(watch);
}

TEST_F(CacheDir, LatestFollowsLinksToManifests) {
  put("target", signed_manifest(release_payload(5)));
  // The link ends in .json and its target does not, so the entry counts by the link's name and is
  // read through to the target.
  fs::create_symlink(dir / "target", dir / "5.json");
  auto found = updates::latest(dir, dev_settings());
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->revision, 5u);
}

TEST_F(CacheDir, LatestIgnoresTheFileNameAndAcceptsExactlyTheLimit) {
  std::string exact = signed_manifest(release_payload(21));
  // Makes sure the resize below pads the manifest and does not cut it.
  ASSERT_LT(exact.size(), updates::manifest_limit);
  exact.resize(updates::manifest_limit, ' ');
  // Named 3 but holding revision 21: the result must come from the signed content.
  put("3.json", exact);
  auto found = updates::latest(dir, dev_settings());
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->revision, 21u);
}

TEST_F(CacheDir, LatestOfNothing) {
  // An empty folder, a missing folder and a folder with nothing valid in it all give no release
  // and no exception.
  EXPECT_FALSE(updates::latest(dir, dev_settings()).has_value());
  EXPECT_FALSE(updates::latest(dir / "missing", dev_settings()).has_value());
  put("1.json", "{}");
  EXPECT_FALSE(updates::latest(dir, dev_settings()).has_value());
}

TEST(Rollback, OlderRevisionOrLauncherBuildIsRefusedEqualPasses) {
  auto release = [](std::uint64_t revision, std::uint64_t build) {
    updates::Release r;
    r.revision = revision;
    r.launcher_build = build;
    return r;
  };
  struct Case {
    updates::Release cached, fetched;
    bool refused;
  };
  // A drop in either number is enough: from 12/20 to 13/19 is refused although the revision rose.
  // Equal numbers pass, so the same release can be fetched again.
  const Case cases[] = {
      {release(12, 16), release(11, 16), true},
      {release(12, 20), release(13, 19), true},
      {release(12, 20), release(12, 20), false},
      {release(12, 20), release(13, 21), false},
      {release(12, 20), release(12, 21), false},
  };
  // is_rollback takes the fetched release first, the reverse of the order in Case.
  for (const auto& c : cases)
    EXPECT_EQ(updates::is_rollback(c.fetched, c.cached), c.refused)
        << c.cached.revision << "/" << c.cached.launcher_build << " vs " << c.fetched.revision << "/"
        << c.fetched.launcher_build;
}

TEST(CacheNames, RevisionInDecimalAndManifestUrl) {
  EXPECT_EQ(updates::cache_path("/r", 42), fs::path("/r/42.json"));
  // The largest 64-bit value must come out in full, with no sign, exponent or rounding.
  EXPECT_EQ(updates::cache_path("/r", 18446744073709551615ull), fs::path("/r/18446744073709551615.json"));
  EXPECT_EQ(updates::manifest_url("https://h:1"), "https://h:1/releases/macos-arm64.json");
}

}  // namespace
