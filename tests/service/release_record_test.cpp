// The service's own manifest check: the launcher's rules, lower-case digests only, and a message
// that names the first problem.
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/crypto.hpp"
#include "service/delta/earlier_release.hpp"
#include "service/release_record.hpp"
#include "service/signing_key.hpp"
#include "support/temp_dir.hpp"

namespace {

using nlohmann::ordered_json;

service::ReleaseRecord sample_release() {
  service::ReleaseRecord release;
  release.version = "1.4.2";
  release.revision = 7;
  release.launcher_build = 16;
  release.game = {std::string(64, 'a'), 100};
  release.launcher = {std::string(64, 'b'), 200};
  release.mac_bundle = service::Artifact{std::string(64, 'c'), 300};
  release.mac_executable = service::Artifact{std::string(64, 'd'), 400};
  release.mac_game = service::MacGame{{std::string(64, 'e'), 500}, {std::string(64, 'a'), 100}};
  return release;
}

std::string signed_envelope(const service::SigningKey& key, const std::string& payload) {
  return service::envelope_text(payload, service::sign(key, crypto::bytes_of(payload)).value());
}

struct RecordTest : testing::Test {
  service::SigningKey key = service::generate_signing_key().value();
};

TEST_F(RecordTest, WrittenManifestReadsBackAsTheSameRelease) {
  const auto release = sample_release();
  auto read = service::read_envelope(signed_envelope(key, service::payload_text(release)), key.public_key);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, release);
  EXPECT_EQ(service::artifacts_of(*read).size(), 5u);  // the game executable is named twice
}

TEST_F(RecordTest, EachProblemIsNamed) {
  const auto other_key = service::generate_signing_key().value();
  const auto with = [&](const std::function<void(ordered_json&)>& change) {
    auto payload = ordered_json::parse(service::payload_text(sample_release()));
    change(payload);
    return signed_envelope(key, payload.dump());
  };
  const struct {
    std::string manifest;
    const char* message;
  } cases[] = {
      {"{\"payload\":", "the manifest is not valid JSON"},
      {R"({"payload":"{}","signature":"AAAA"})", "the manifest is not an envelope with a payload and a signature"},
      {R"({"payload":"{}","signature":[1,256]})", "the manifest signature is not a list of bytes"},
      {signed_envelope(other_key, service::payload_text(sample_release())),
       "the manifest signature does not verify with the release key"},
      {signed_envelope(key, "{\"version\":"), "the manifest payload is not valid JSON"},
      {with([](ordered_json& p) { p.erase("launcher_build"); }), "the release record lacks a required key"},
      {with([](ordered_json& p) { p["platform"] = "macos-x86_64"; }), "the release is not for macos-arm64"},
      {with([](ordered_json& p) { p["revision"] = 0; }), "the release revision and launcher build must not be 0"},
      // Upper-case hex passes the launcher's check, but the service's store names files in
      // lower case.
      {with([](ordered_json& p) { p["game"]["sha256"] = std::string(64, 'A'); }),
       "the release names a malformed artifact"},
      {with([](ordered_json& p) { p["mac_bundle"]["size"] = 134217729; }), "the release names a malformed artifact"},
      {with([](ordered_json& p) { p["mac_game"].erase("executable"); }), "the release names a malformed game bundle"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.manifest);
    auto read = service::read_envelope(c.manifest, key.public_key);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), c.message);
  }
}


// The delta history holds the index records of the last releases; a malformed one (hand-edited,
// or naming a path instead of a digest) must not take the place of a real earlier release.
TEST(DeltaHistory, KeepsOnlyWellFormedRecordsOfTheNewestReleases) {
  TempDir data("history");
  const std::string older(64, 'b'), oldest(64, 'c'), newest(64, 'd');
  write_text(data / "releases/delta-history.json",
             R"([{"sha256":")" + std::string(64, 'A') + R"(","size":10},)" +
                 R"({"sha256":"../../accounts.sqlite","size":10},{"sha256":")" + older +
                 R"(","size":0},{"sha256":")" + older + R"(","size":20},{"sha256":")" + oldest +
                 R"(","size":30}])");
  ASSERT_TRUE(service::delta::remember_index(data.path(), quillmere::wire::ArtifactRecord{newest, 40}, "payload"));
  EXPECT_EQ(read_text(data / "releases/delta-history.json"),
            R"([{"sha256":")" + newest + R"(","size":40,"pending_payload":")" + crypto::sha256_hex(std::string_view("payload")) +
                R"("},{"sha256":")" + older + R"(","size":20},{"sha256":")" + oldest + R"(","size":30}])");
}

// The history is written before the manifest: an index counts once the manifest it was
// written for is the one served, so a publish that failed at its manifest misleads no later one.
TEST(DeltaHistory, AnIndexCountsOnlyOnceItsManifestIsServed) {
  TempDir data("history");
  const std::string a(64, 'a'), b(64, 'b');
  auto serve = [&](const std::string& payload) {
    write_text(data / "releases/macos-arm64.json", nlohmann::json{{"payload", payload}, {"signature", nlohmann::json::array()}}.dump());
  };
  auto history = [&] { return nlohmann::json::parse(read_text(data / "releases/delta-history.json")); };
  serve("p0");
  ASSERT_TRUE(service::delta::remember_index(data.path(), quillmere::wire::ArtifactRecord{a, 10}, "pA"));
  // The manifest of A was never written: the next publish forgets A.
  ASSERT_TRUE(service::delta::remember_index(data.path(), quillmere::wire::ArtifactRecord{b, 20}, "pB"));
  ASSERT_EQ(history().size(), 1u);
  EXPECT_EQ(history()[0]["sha256"], b);
  // B's manifest was served: a release without an index, or a refresh, keeps B, confirmed.
  serve("pB");
  ASSERT_TRUE(service::delta::remember_index(data.path(), std::nullopt, "pC"));
  serve("pC");
  ASSERT_TRUE(service::delta::remember_index(data.path(), quillmere::wire::ArtifactRecord{a, 10}, "pD"));
  const auto kept = history();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0]["sha256"], a);
  EXPECT_EQ(kept[1], (nlohmann::json{{"sha256", b}, {"size", 20}}));
}

}  // namespace
