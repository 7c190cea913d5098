// The release tool end to end: its own keys, a release with a launcher bundle served under those
// keys, and refusals of bundles the launcher would refuse.
#include <sys/stat.h>

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

#include "platform/bundle/seal.hpp"
#include "platform/crypto.hpp"
#include "platform/json.hpp"
#include "platform/settings.hpp"
#include "support/service_fixture.hpp"

namespace fs = std::filesystem;

namespace {

// Turns a .pub.hex file into the 32 raw bytes the verify functions take. Two hex digits make one
// byte, so the first 64 characters are the whole key, and substr drops whatever follows them. A
// parse failure is recorded without stopping the test, because the fatal gtest checks cannot be
// used in a function that returns a value.
std::array<std::uint8_t, 32> public_key(const fs::path& hex_file) {
  std::array<std::uint8_t, 32> key{};
  std::string hex = read_text(hex_file);
  EXPECT_TRUE(parse_key_hex(hex.substr(0, 64), key));
  return key;
}

// A fatal check in a helper returns from the helper alone: the calling test is marked as failed
// but runs on, so the first failure reported, with the tool's output beside it, is the one to
// read.
void must(const Finished& run) { ASSERT_EQ(run.status, 0) << run.output; }

TEST(ReleaseTool, KeysAreNewPairsThatAreNeverOverwritten) {
  TempDir dir;
  must(release_tool({"keys", (dir / "keys").string()}));
  for (const char* name : {"release", "bundle"}) {
    struct stat st {};
    ASSERT_EQ(::stat((dir / "keys" / (std::string(name) + ".key")).c_str(), &st), 0);
    // st_mode also holds the file type, so the mask keeps just the permission bits. 0600 means the
    // owner may read and write the private key and nobody else has access.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    EXPECT_TRUE(fs::exists(dir / "keys" / (std::string(name) + ".pub")));
    // 64 hex digits for 32 bytes, and one more character, which public_key() cuts off.
    EXPECT_EQ(read_text(dir / "keys" / (std::string(name) + ".pub.hex")).size(), 65u);
  }
  // Different public halves prove that the two private keys differ as well, so neither key can
  // stand in for the other.
  EXPECT_NE(read_text(dir / "keys/release.pub.hex"), read_text(dir / "keys/bundle.pub.hex"));
  std::string before = read_text(dir / "keys/release.key");
  // The second run names the folder that already holds keys. It has to fail, and comparing the
  // private key's text shows that it failed before touching the file.
  EXPECT_NE(release_tool({"keys", (dir / "keys").string()}).status, 0);
  EXPECT_EQ(read_text(dir / "keys/release.key"), before);
}

TEST(ReleaseTool, PublishesALauncherBundleUnderItsOwnKeys) {
  TempDir dir;
  fs::path keys = dir / "keys", data = dir / "data";
  must(release_tool({"keys", keys.string()}));
  write_text(dir / "game", "game build");
  write_text(dir / "launcher", "launcher build 17");
  write_text(dir / "icon.icns", "icns");
  std::string game_app = (dir / "Quillmere.app").string(), launcher_app = (dir / "Quillmere Launcher.app").string();
  must(release_tool({"bundle", "game", "--executable", (dir / "game").string(), "--icon", (dir / "icon.icns").string(),
                     "--version", "2.0", "--out", game_app}));
  must(release_tool({"bundle", "launcher", "--executable", (dir / "launcher").string(), "--icon",
                     (dir / "icon.icns").string(), "--build", "17", "--out", launcher_app}));
  // Sealing comes after bundling, since the seal covers the finished files, and before publishing,
  // which refuses an unsealed bundle. The bundle key signs the seals; the release key is used
  // further down for the manifest alone.
  for (const auto& app : {game_app, launcher_app}) must(release_tool({"seal", app, "--key", (keys / "bundle.key").string()}));
  // The build number becomes part of the icon's file name: --build 17 gives Quillmere-17.icns.
  EXPECT_TRUE(fs::is_regular_file(fs::path(launcher_app) / "Contents/Resources/Quillmere-17.icns"));
  EXPECT_TRUE(bundle::seal::verify(launcher_app, public_key(keys / "bundle.pub.hex")));
  // The key built into the programs must not match, which shows that --key replaced the default
  // instead of being ignored.
  EXPECT_FALSE(bundle::seal::verify(launcher_app, build_settings().code_signing_key));

  must(release_tool({"publish", "--data", data.string(), "--game-bundle", game_app, "--launcher",
                     (dir / "launcher").string(), "--launcher-bundle", launcher_app, "--version", "2.0", "--revision",
                     "8", "--launcher-build", "17", "--key", (keys / "release.key").string()}));
  // The service starts even though it would serve neither text as a document: a status object
  // needs more than {} and the news needs at least one story. This test requests neither of them.
  write_text(data / "status.json", "{}");
  write_text(data / "news.json", "[]");
  // The password travels on standard input, ended by a newline, and not among the arguments.
  must(release_tool({"account", data.string(), player}, std::string(player_password) + "\n"));

  // The development release key does not verify this manifest, so the service refuses it...
  EXPECT_EQ(run_program(QUILLMERE_SERVICE_BIN, {"--port", "0", "--data", data.string()}).status, 1);
  // ...and serves it with the key it was signed with.
  Service service(data, {"--release-key", (keys / "release.pub").string()});
  // Release addresses answer only to a bearer ticket, so the test signs in as the account created
  // above before it asks for the manifest.
  std::string ticket = ticket_for(service);
  Reply manifest = https(service.url("/releases/macos-arm64.json"), {bearer(ticket)});
  ASSERT_EQ(manifest.status, 200);
  auto envelope = json::parse(manifest.body).value();
  // The payload is a JSON text held as a string inside the envelope. The signature covers exactly
  // those bytes, so they are verified as received and parsed afterwards; parsing and writing them
  // out again could change spacing or key order and break the check.
  std::string payload = envelope.at("payload");
  std::vector<std::uint8_t> signature = envelope.at("signature").get<std::vector<std::uint8_t>>();
  EXPECT_TRUE(crypto::ed25519_verify(public_key(keys / "release.pub.hex"), crypto::bytes_of(payload), signature));
  auto release = json::parse(payload).value();
  EXPECT_EQ(release.at("launcher_build"), 17);
  // mac_executable describes the file given as --launcher, so its digest is that of the text
  // written at the top of the test.
  EXPECT_EQ(release.at("mac_executable").at("sha256"), crypto::sha256_hex(std::string_view("launcher build 17")));
  std::string bundle_sha = release.at("mac_bundle").at("sha256");
  // An artifact's address is its own SHA-256, so hashing the body checks both that the right file
  // came and that it came whole.
  Reply zip = https(service.url("/releases/" + bundle_sha + ".bin"), {bearer(ticket)});
  EXPECT_EQ(crypto::sha256_hex(zip.body), bundle_sha);
  // A zip archive stores entry names as plain bytes even when the contents are compressed, so a
  // text search finds the path. It also shows that the input file "launcher" was renamed inside
  // the bundle.
  EXPECT_NE(zip.body.find("Quillmere Launcher.app/Contents/MacOS/QuillmereLauncher"), std::string::npos);
}

// Bundles signed on the studio's Mac carry codesign's listing and no seal; they are published as
// sealed ones are, the listing inside the archive.
TEST(ReleaseTool, PublishesCodesignedBundlesAsSealedOnes) {
  TempDir dir;
  write_text(dir / "game", "game build");
  write_text(dir / "launcher", "launcher build 17");
  write_text(dir / "icon.icns", "icns");
  const fs::path game_app = dir / "Quillmere.app", launcher_app = dir / "Quillmere Launcher.app";
  must(release_tool({"bundle", "game", "--executable", (dir / "game").string(), "--icon", (dir / "icon.icns").string(),
                     "--version", "2.0", "--out", game_app.string()}));
  must(release_tool({"bundle", "launcher", "--executable", (dir / "launcher").string(), "--icon",
                     (dir / "icon.icns").string(), "--build", "17", "--out", launcher_app.string()}));
  // A well-formed property list whose file table is empty. Publishing accepts it, so a bundle with
  // a listing in place of a seal is not held to the listing's entries at this step.
  const std::string listing = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>files</key><dict/></dict></plist>\n";
  for (const fs::path& app : {game_app, launcher_app}) {
    fs::create_directories(app / "Contents/_CodeSignature");
    write_text(app / "Contents/_CodeSignature/CodeResources", listing);
  }
  const fs::path data = dir / "data";
  must(release_tool({"publish", "--data", data.string(), "--game-bundle", game_app.string(), "--launcher",
                     (dir / "launcher").string(), "--launcher-bundle", launcher_app.string(), "--version", "2.0",
                     "--revision", "8", "--launcher-build", "17"}));
  // No service runs here: the manifest and the archives are read straight from the data folder
  // that publish wrote.
  auto envelope = json::parse(read_text(data / "releases/macos-arm64.json")).value();
  auto release = json::parse(std::string(envelope.at("payload"))).value();
  for (const auto& [artifact, bundle] : {std::pair{"mac_bundle", "Quillmere Launcher.app"}, std::pair{"bundle", "Quillmere.app"}}) {
    // The launcher's bundle is a top-level field of the release, while the game's sits one level
    // down under mac_game.
    const auto& record = std::string(artifact) == "bundle" ? release.at("mac_game").at("bundle") : release.at(artifact);
    // On disk an artifact is named by its bare digest; the .bin ending belongs to the service's
    // addresses.
    std::string zip = read_text(data / "artifacts" / std::string(record.at("sha256")));
    EXPECT_NE(zip.find(std::string(bundle) + "/Contents/_CodeSignature/CodeResources"), std::string::npos) << artifact;
  }
}

TEST(ReleaseTool, PublishRefusesBundlesTheLauncherWouldRefuse) {
  struct Case {
    const char* why;
    // Receives the temporary folder and not the bundle, because one of the cases renames the
    // bundle itself.
    std::function<void(const fs::path& dir)> spoil;
  };
  const Case cases[] = {
      {"unsealed", [](const fs::path& d) { fs::remove_all(d / "Quillmere.app/Contents/_CodeSignature"); }},
      {"executable changed after bundling",
       [](const fs::path& d) {
         write_text(d / "Quillmere.app/Contents/MacOS/quillmere", "another build");
         // Sealing again makes the seal match the changed executable, so the refusal has to come
         // from another check than a stale seal.
         release_tool({"seal", (d / "Quillmere.app").string()});
       }},
      {"wrong bundle name", [](const fs::path& d) { fs::rename(d / "Quillmere.app", d / "Game.app"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    write_text(dir / "game", "game build");
    write_text(dir / "icon.icns", "icns");
    must(release_tool({"bundle", "game", "--executable", (dir / "game").string(), "--icon",
                       (dir / "icon.icns").string(), "--version", "2.0", "--out", (dir / "Quillmere.app").string()}));
    must(release_tool({"seal", (dir / "Quillmere.app").string()}));
    c.spoil(dir.path());
    // After the renaming case only Game.app exists. Passing the old path there would test a
    // missing bundle instead of a wrongly named one.
    fs::path app = fs::exists(dir / "Game.app") ? dir / "Game.app" : dir / "Quillmere.app";
    Finished run = release_tool({"publish", "--data", (dir / "data").string(), "--game-bundle", app.string(),
                                 "--launcher", (dir / "game").string(), "--version", "2.0", "--revision", "1",
                                 "--launcher-build", "16"});
    // Exactly 1 is an orderly refusal; a crash would show up as 128 plus the signal number.
    EXPECT_EQ(run.status, 1) << run.output;
    // The data folder started without a release, so a manifest here would mean that the tool wrote
    // it before it finished checking.
    EXPECT_FALSE(fs::exists(dir / "data/releases/macos-arm64.json"));
  }
}

TEST(ReleaseTool, PublishRefusesWhatLaunchersHoldingThePublishedReleaseWouldRefuse) {
  DataFolder data;  // revision 3, launcher build 16
  const fs::path manifest = data.root / "releases/macos-arm64.json";
  // Version, bundle and launcher stay the same in every call, so the two counters and the override
  // are all that can change the outcome.
  auto publish = [&](const std::string& revision, const std::string& build, bool allow = false) {
    std::vector<std::string> args{"publish", "--data", data.root.string(), "--game-bundle",
                                  (data.dir / "Quillmere.app").string(), "--launcher", (data.dir / "launcher").string(),
                                  "--version", "0.9.2", "--revision", revision, "--launcher-build", build};
    if (allow) args.push_back("--allow-rollback");
    return release_tool(args);
  };
  struct Case {
    const char* revision;
    const char* build;
    const char* message;
  };
  // Each counter is checked by itself: in the second case revision 4 is higher than 3, yet
  // launcher build 15 is still refused. When both are too low, as in the third, the message is
  // about the revision.
  const Case refused[] = {
      {"2", "16", "revision 2 is lower than the published revision 3"},
      {"4", "15", "launcher build 15 is lower than the published launcher build 16"},
      {"1", "1", "revision 1 is lower than the published revision 3"},
  };
  const std::string before = read_text(manifest);
  for (const Case& c : refused) {
    SCOPED_TRACE(c.message);
    Finished run = publish(c.revision, c.build);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    // The refusal has to name the option that overrides it, since the last publish of this test
    // depends on it.
    EXPECT_NE(run.output.find("--allow-rollback"), std::string::npos) << run.output;
    EXPECT_EQ(read_text(manifest), before);
  }
  // What the launcher accepts: the same counters, or higher ones.
  must(publish("3", "16"));
  // Revisions may skip numbers, here from 3 to 5. After that 4 is refused, although it is above
  // the 3 this test began with: the comparison is with the release published last.
  must(publish("5", "16"));
  EXPECT_NE(publish("4", "16").status, 0);
  // A deliberate reset.
  must(publish("1", "16", true));
  auto payload = json::parse(json::parse(read_text(manifest)).value().at("payload").get<std::string>()).value();
  EXPECT_EQ(payload.at("revision"), 1);
}

// The payload of the manifest the folder serves.
json::Value served_payload(const fs::path& manifest) {
  // The outer parse opens the envelope and the inner one the payload string it carries. The
  // signature is not checked here.
  return json::parse(json::parse(read_text(manifest)).value().at("payload").get<std::string>()).value();
}

// Whole seconds since the system clock's epoch, the scale on which the manifest's "expires" is
// compared.
std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

TEST(ReleaseTool, RefreshSignsTheSameReleaseAgainWithALaterExpiry) {
  DataFolder data;
  const fs::path manifest = data.root / "releases/macos-arm64.json";
  auto before = served_payload(manifest);
  const std::int64_t published_expiry = before.at("expires").get<std::int64_t>();
  // 14 days are 1,209,600 seconds. The 120 seconds of tolerance cover the time that passes between
  // the fixture's publish and this line.
  EXPECT_NEAR(static_cast<double>(published_expiry - now_seconds()), 14 * 86'400.0, 120.0) << "14 days by default";

  must(release_tool({"refresh", "--data", data.root.string(), "--lifetime-days", "30"}));
  auto after = served_payload(manifest);
  // The new lifetime counts from the refresh and is not added to the old expiry: about 30 days
  // from now, not 44.
  EXPECT_NEAR(static_cast<double>(after.at("expires").get<std::int64_t>() - now_seconds()), 30 * 86'400.0, 120.0);
  // With the expiry taken out of both payloads, comparing the rest catches a change in any other
  // field.
  after.erase("expires");
  before.erase("expires");
  EXPECT_EQ(after, before) << "counters and files stay";

  // Another key cannot refresh it, and the manifest stays as it was.
  const std::string refreshed = read_text(manifest);
  must(release_tool({"keys", (data.dir / "keys").string()}));
  Finished foreign = release_tool({"refresh", "--data", data.root.string(), "--key", (data.dir / "keys/release.key").string()});
  EXPECT_EQ(foreign.status, 1) << foreign.output;
  EXPECT_EQ(read_text(manifest), refreshed);

  // The delta history still counts the refreshed release: its entry is confirmed, not left
  // waiting for a payload that is no longer served.
  auto confirmed = json::parse(read_text(data.root / "releases/delta-history.json")).value();
  // Fatal, because the next line reads entry 0.
  ASSERT_EQ(confirmed.size(), 1u);
  EXPECT_FALSE(confirmed.at(0).contains("pending_payload"));
  must(release_tool({"publish", "--data", data.root.string(), "--game-bundle", (data.dir / "Quillmere.app").string(),
                     "--launcher", (data.dir / "launcher").string(), "--version", "0.9.2", "--revision", "4",
                     "--launcher-build", "16"}));
  auto history = json::parse(read_text(data.root / "releases/delta-history.json")).value();
  ASSERT_TRUE(history.is_array());
  EXPECT_EQ(history.size(), 1u) << "the same bundle, so one index";
  // A new publish leaves its entry pending under the hash of the payload it wrote. A refresh
  // changes "expires" and with it that hash, so an entry still pending under the old hash would
  // match nothing that is served; that is why the refresh had to confirm it above.
  EXPECT_EQ(history.at(0).at("pending_payload"),
            crypto::sha256_hex(json::parse(read_text(manifest)).value().at("payload").get<std::string>()));
}

// Every file the manifest names is written before it: a write that fails on the way leaves the
// previous release served, and the tool says so.
TEST(ReleaseTool, APublishThatFailsOnTheWayLeavesThePreviousReleaseServed) {
  DataFolder data;
  const fs::path manifest = data.root / "releases/macos-arm64.json";
  const std::string before = read_text(manifest);
  // New content gives a new digest, so this publish has to write an artifact the folder does not
  // hold yet.
  write_text(data.dir / "launcher-2", "#!/bin/sh\necho launcher two\n");
  const std::string launcher_digest = crypto::sha256_hex(std::string_view("#!/bin/sh\necho launcher two\n"));
  const fs::path blocked[] = {data.root / "artifacts" / launcher_digest, data.root / "releases/delta-history.json"};
  for (const fs::path& block : blocked) {
    SCOPED_TRACE(block.filename().string());
    std::error_code ec;
    const fs::path aside = block.string() + ".aside";
    // The launcher's artifact does not exist yet, so there is nothing to move aside; the error
    // code keeps that from throwing. The same holds for the rename back below.
    fs::rename(block, aside, ec);
    // A folder with something in it stands where the tool must put a file. Neither writing to that
    // path nor renaming a file onto it can succeed.
    fs::create_directories(block / "in the way");
    Finished run = release_tool({"publish", "--data", data.root.string(), "--game-bundle",
                                 (data.dir / "Quillmere.app").string(), "--launcher", (data.dir / "launcher-2").string(),
                                 "--version", "0.9.2", "--revision", "4", "--launcher-build", "16"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("the previous release is still served"), std::string::npos) << run.output;
    EXPECT_EQ(read_text(manifest), before);
    fs::remove_all(block);
    fs::rename(aside, block, ec);
  }
  // The same arguments succeed once the paths are free, so the failed attempts did not use up
  // revision 4.
  must(release_tool({"publish", "--data", data.root.string(), "--game-bundle", (data.dir / "Quillmere.app").string(),
                     "--launcher", (data.dir / "launcher-2").string(), "--version", "0.9.2", "--revision", "4",
                     "--launcher-build", "16"}));
  EXPECT_EQ(served_payload(manifest).at("launcher").at("sha256"), launcher_digest);
}

}  // namespace
