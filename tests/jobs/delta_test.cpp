// Game updates through the bundle index, as whole jobs against the development service: only
// what changed is fetched (also when the executable stays the same), a service without packs
// falls back to the zip, and bytes that do not match their digests install nothing.
#include <sys/stat.h>

#include <fstream>
#include <random>
#include <regex>

#include "job_fixture.hpp"
#include "quillmere/delta/index_head.hpp"
#include "texts.hpp"
#include "updates/bundles/game.hpp"
#include "updates/bundles/tools.hpp"

namespace jobs_test {
namespace {

using Lines = std::vector<std::string>;

std::string random_text(std::size_t n, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::string out(n, '\0');
  for (auto& c : out) c = static_cast<char>(random());
  return out;
}

// Body bytes the service logged as sent, per artifact, from `from` on in its log.
std::map<std::string, std::uint64_t> sent(const std::string& log, std::size_t from = 0) {
  std::map<std::string, std::uint64_t> out;
  static const std::regex line(R"(sent (\d+) body bytes of ([0-9a-f]{64}))");
  const std::string tail = log.substr(std::min(from, log.size()));
  for (std::sregex_iterator it(tail.begin(), tail.end(), line), end; it != end; ++it)
    out[(*it)[2]] += std::stoull((*it)[1]);
  return out;
}

std::uint64_t total(const std::map<std::string, std::uint64_t>& bytes) {
  std::uint64_t sum = 0;
  for (const auto& [sha, n] : bytes) sum += n;
  return sum;
}

class DeltaTest : public JobTest {
 protected:
  // A sealed game bundle with the fixture's executable and these resources, published as
  // `revision` (with or without its index).
  service::ReleaseRecord publish(std::uint64_t revision, const std::map<std::string, std::string>& resources,
                                 bool index = true) {
    const fs::path app = work.path() / ("r" + std::to_string(revision)) / "Quillmere.app";
    fs::create_directories(app.parent_path());
    must(release_tool({"bundle", "game", "--executable", (data.dir / "game").string(), "--icon",
                       (data.dir / "Quillmere.icns").string(), "--version", "1." + std::to_string(revision), "--out",
                       app.string()}));
    for (const auto& [name, content] : resources) write_text(app / "Contents/Resources" / name, content);
    must(release_tool({"seal", app.string()}));
    must(release_tool({"publish", "--data", data.root.string(), "--game-bundle", app.string(), "--launcher",
                       (data.dir / "launcher").string(), "--version", "1." + std::to_string(revision), "--revision",
                       std::to_string(revision), "--launcher-build", "16", "--index", index ? "yes" : "no"}));
    return release();
  }
  static void must(const Finished& done) { ASSERT_EQ(done.status, 0) << done.output; }

  fs::path app() const { return home.root() / "Quillmere.app"; }
  std::string installed(const std::string& name) const { return read_text(app() / "Contents/Resources" / name); }
  bool playable(const service::ReleaseRecord& r) const {
    return updates::macos::game::verify_play(app() / "Contents/MacOS/quillmere",
                                             {r.mac_game->executable.sha256, r.mac_game->executable.size}, settings)
        .has_value();
  }
  // Nothing of an update is left behind but the game and the kept index: no stage, no
  // fetched pieces.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(home.root())) {
      const std::string name = e.path().filename().string();
      if (name != "Quillmere.app" && name != ".quillmere-index" && !name.ends_with(".json")) names.push_back(name);
    }
    return names;
  }

  TempDir work;
  const std::string levels = random_text(600 << 10, 11);
  const std::string art = random_text(900 << 10, 12);
};

TEST_F(DeltaTest, AResourceOnlyReleaseIsInstalledFetchingAboutThatFile) {
  const auto first = publish(4, {{"levels.dat", levels}, {"art.dat", art}});
  ASSERT_TRUE(first.mac_game->index);
  ASSERT_EQ(trace(job(resume(), settings)).back(), "Ready");
  ASSERT_EQ(installed("art.dat"), art);

  // The executable stays byte for byte (the same game digest); 4 KiB of the levels change.
  std::string new_levels = levels;
  const std::string changed = random_text(4096, 13);
  new_levels.replace(300 << 10, changed.size(), changed);
  const auto second = publish(5, {{"levels.dat", new_levels}, {"art.dat", art}});
  ASSERT_EQ(second.game, first.game);
  const std::size_t log_from = service.log().size();
  auto events = job(resume(), settings);
  ASSERT_EQ(trace(events).back(), "Ready");
  EXPECT_EQ(installed("levels.dat"), new_levels);
  EXPECT_TRUE(playable(second));
  EXPECT_EQ(updates::macos::plist(app(), "CFBundleVersion"), "1.5");

  const auto fetched = sent(service.log(), log_from);
  EXPECT_FALSE(fetched.contains(second.mac_game->bundle.sha256)) << "the zip is not fetched";
  EXPECT_LT(total(fetched), 64u << 10) << "about the changed part, not the 1.5 MiB of resources";
  EXPECT_EQ(leftovers(), std::vector<std::string>{});

  // The second release's index came as a patch to the first's, which the launcher kept.
  EXPECT_LT(total(fetched), 64u << 10);
  EXPECT_TRUE(fs::exists(home.root() / ".quillmere-index"));

  // Installed and current by the index: the next run fetches only the manifest and the index head.
  const std::size_t again_from = service.log().size();
  ASSERT_EQ(trace(job(resume(), settings)),
            (Lines{"Progress Checking for updates", "Progress Verifying game files", "Ready"}));
  const auto checked = sent(service.log(), again_from);
  EXPECT_EQ(checked.size(), 1u);
  EXPECT_TRUE(checked.contains(second.mac_game->index->sha256));
}

// A release that touches many small files: their patches come out of the patch pack in a few
// ranges, not one request each (a request costs a round trip on a home line).
TEST_F(DeltaTest, ManySmallChangedFilesAreFetchedInAFewRequests) {
  std::map<std::string, std::string> files;
  std::mt19937_64 random(21);
  for (int i = 0; i < 400; ++i) {
    std::string text;
    while (text.size() < 1000 + random() % 3000) text += "line " + std::to_string(random() % 100000) + " of the tale\n";
    files["quests/q" + std::to_string(i) + ".txt"] = text;
  }
  publish(6, files);
  ASSERT_EQ(trace(job(resume(), settings)).back(), "Ready");
  for (int i = 0; i < 400; i += 3) files["quests/q" + std::to_string(i) + ".txt"].replace(100, 9, "the owl! ");
  const auto second = publish(7, files);
  const std::size_t log_from = service.log().size();
  ASSERT_EQ(trace(job(resume(), settings)).back(), "Ready");
  EXPECT_EQ(installed("quests/q99.txt"), files["quests/q99.txt"]);
  EXPECT_TRUE(playable(second));

  // 134 files changed, each with a patch: the head, the index's patch and the patch pack's
  // ranges (the blocks of the changed chunks are not needed).
  const auto fetched = sent(service.log(), log_from);
  EXPECT_FALSE(fetched.contains(second.mac_game->bundle.sha256)) << "the zip is not fetched";
  static const std::regex request(R"(sent \d+ body bytes of)");
  const std::string tail = service.log().substr(log_from);
  const auto requests = std::distance(std::sregex_iterator(tail.begin(), tail.end(), request), std::sregex_iterator());
  EXPECT_LE(requests, 5) << tail;
}

TEST_F(DeltaTest, AnInstalledBundleWithoutItsSealListingStillLendsItsFiles) {
  // As a codesigned bundle has none: the files are hashed to learn what they hold.
  publish(4, {{"levels.dat", levels}, {"art.dat", art}});
  ASSERT_EQ(trace(job(resume(), settings)).back(), "Ready");
  fs::remove(app() / "Contents/_CodeSignature/Seal.json");

  std::string new_levels = levels;
  new_levels.replace(100 << 10, 4096, random_text(4096, 14));
  const auto second = publish(5, {{"levels.dat", new_levels}, {"art.dat", art}});
  const std::size_t log_from = service.log().size();
  ASSERT_EQ(trace(job(resume(), settings)).back(), "Ready");
  EXPECT_EQ(installed("levels.dat"), new_levels);
  EXPECT_TRUE(playable(second));
  const auto fetched = sent(service.log(), log_from);
  EXPECT_FALSE(fetched.contains(second.mac_game->bundle.sha256)) << "the zip is not fetched";
  EXPECT_LT(total(fetched), 64u << 10) << "the changed part, not the 1.5 MiB of resources";
}

TEST_F(DeltaTest, WithoutAnIndexTheBundleWithTheSameExecutableStays) {
  publish(4, {{"levels.dat", levels}});
  ASSERT_EQ(trace(job(resume(), settings)).back(), "Ready");
  const auto plain = publish(5, {{"levels.dat", art}}, false);
  ASSERT_FALSE(plain.mac_game->index);
  ASSERT_EQ(trace(job(resume(), settings)),
            (Lines{"Progress Checking for updates", "Progress Verifying game files", "Ready"}));
  EXPECT_EQ(installed("levels.dat"), levels);
}

TEST_F(DeltaTest, AServiceWithoutPacksFallsBackToTheZip) {
  const auto first = publish(4, {{"levels.dat", levels}});
  ASSERT_EQ(trace(job(resume(), settings)).back(), "Ready");
  const auto second = publish(5, {{"levels.dat", art}});
  // What the index names, gone: its packs and patches (the index itself stays).
  const fs::path artifacts = data.root / "artifacts";
  auto head = quillmere::delta::read_head(read_text(artifacts / second.mac_game->index->sha256));
  ASSERT_TRUE(head);
  const std::string whole = read_text(artifacts / head->index.sha256);
  auto index = quillmere::delta::decode_index(
      std::span(reinterpret_cast<const std::uint8_t*>(whole.data()), whole.size()));
  ASSERT_TRUE(index);
  for (const auto& pack : index->packs) fs::remove(artifacts / pack.sha256);
  for (const auto& entry : index->entries)
    for (const auto& patch : entry.patches) fs::remove(artifacts / patch.patch.sha256);
  const std::size_t log_from = service.log().size();
  ASSERT_EQ(trace(job(resume(), settings)).back(), "Ready");
  EXPECT_EQ(installed("levels.dat"), art);
  EXPECT_EQ(sent(service.log(), log_from)[second.mac_game->bundle.sha256], second.mac_game->bundle.size);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
  (void)first;
}

TEST_F(DeltaTest, WrongBytesInAPackOrPatchInstallNothing) {
  const auto first = publish(4, {{"levels.dat", levels}, {"art.dat", art}});
  ASSERT_EQ(trace(job(resume(), settings)).back(), "Ready");
  std::string new_art = art;
  new_art.replace(100 << 10, 2048, random_text(2048, 14));
  const auto second = publish(5, {{"levels.dat", random_text(300 << 10, 15)}, {"art.dat", new_art}});
  // Every artifact of the second release but the zip, the index head and the manifest's own
  // files has one byte flipped: the index, a pack and a patch that do not match their digests.
  // The index refuses the release (a wrong pack or patch alone falls back to the zip).
  std::set<std::string> own{second.mac_game->bundle.sha256, second.mac_game->index->sha256};
  for (const auto& a : service::artifacts_of(second)) own.insert(a.sha256);
  for (const auto& a : service::artifacts_of(first)) own.insert(a.sha256);
  int flipped = 0;
  for (const auto& e : fs::directory_iterator(data.root / "artifacts")) {
    if (own.contains(e.path().filename().string()) || e.path().filename().string().size() != 64) continue;
    std::fstream f(e.path(), std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(static_cast<std::streamoff>(fs::file_size(e.path()) / 2));
    char c = 0;
    f.get(c);
    f.seekp(static_cast<std::streamoff>(fs::file_size(e.path()) / 2));
    f.put(static_cast<char>(c ^ 1));
    ++flipped;
  }
  ASSERT_GT(flipped, 0);
  auto events = job(resume(), settings);
  EXPECT_EQ(trace(events).back(), std::string("Failed ") + texts::verification_failed);
  EXPECT_EQ(installed("art.dat"), art) << "the installed game is untouched";
  EXPECT_TRUE(playable(first));
  for (const auto& name : leftovers()) EXPECT_FALSE(name.starts_with(".quillmere-update-")) << name;
}

}  // namespace
}  // namespace jobs_test
