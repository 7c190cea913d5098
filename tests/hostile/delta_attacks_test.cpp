// Updates through the bundle index against a hostile service: wrong or cut bytes in a pack or a
// patch, an index whose paths leave the bundle or repeat, an index too large. Each ends with the
// player-facing text, nothing is installed from it, and the installed game stays playable.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <variant>

#include "dev_paths.hpp"
#include "job_home.hpp"
#include "jobs/job.hpp"
#include "jobs/run.hpp"
#include "platform/crypto.hpp"
#include "platform/json.hpp"
#include "platform/os/process.hpp"
#include "quillmere/delta/bundle_index.hpp"
#include "quillmere/delta/index_head.hpp"
#include "quillmere/delta/zstd_frames.hpp"
#include "release_files.hpp"
#include "support/signing.hpp"
#include "texts.hpp"
#include "updates/bundles/game.hpp"

namespace hostile {
namespace {

using nlohmann::ordered_json;
using quillmere::delta::BundleIndex;

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string random_text(std::size_t n, unsigned seed) {
  std::string out(n, '\0');
  for (auto& c : out) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
  return out;
}

void release_tool(const std::vector<std::string>& args) {
  ASSERT_EQ(os::run(QUILLMERE_RELEASE_BIN, args), 0) << "quillmere-release " << args[0];
}

// Two releases in one data folder, so the second has packs and patches from the first; a HOME
// with the first installed.
struct Releases {
  TempDir dir;
  fs::path data = dir / "data";
  ordered_json first, second;  // their payloads

  Releases() {
    write_text(dir / "icon.icns", "icns");
    write_text(dir / "launcher", "#!/bin/sh\n");
    write_text(dir / "game.sh", "#!/bin/sh\necho game\n");
    ::chmod((dir / "game.sh").c_str(), 0755);
    const std::string art = random_text(400 << 10, 1);
    for (int v : {1, 2}) {
      const fs::path app = dir / ("v" + std::to_string(v)) / "Quillmere.app";
      fs::create_directories(app.parent_path());
      release_tool({"bundle", "game", "--executable", (dir / "game.sh").string(), "--icon", (dir / "icon.icns").string(),
                    "--version", std::to_string(v) + ".0", "--out", app.string()});
      std::string changed = art;
      if (v == 2) changed.replace(200 << 10, 1000, random_text(1000, 2));
      write_text(app / "Contents/Resources/art.dat", changed);
      write_text(app / "Contents/Resources/levels.dat", random_text(300 << 10, 10 + v));
      release_tool({"seal", app.string(), "--key", dev::bundle_private});
      release_tool({"publish", "--data", data.string(), "--game-bundle", app.string(), "--launcher",
                    (dir / "launcher").string(), "--version", std::to_string(v) + ".0", "--revision", std::to_string(v),
                    "--launcher-build", "16"});
      (v == 1 ? first : second) = payload_of(read_all(data / "releases/macos-arm64.json"));
    }
  }
  static ordered_json payload_of(const std::string& envelope) {
    return ordered_json::parse(nlohmann::json::parse(envelope)["payload"].get<std::string>());
  }
  std::string sha(const char* key) const { return second["mac_game"][key]["sha256"]; }
  BundleIndex index() const {
    auto head = quillmere::delta::read_head(read_all(data / "artifacts" / sha("index")));
    auto bytes = read_all(data / "artifacts" / head->index.sha256);
    return *quillmere::delta::decode_index(crypto::bytes_of(bytes));
  }
};

class DeltaAttacks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { releases = new Releases; }
  static void TearDownTestSuite() { delete releases; }

  DeltaAttacks() {
    // The first release installed, with the second's manifest served from then on.
    const std::string second = read_all(releases->data / "releases/macos-arm64.json");
    write_text(releases->data / "releases/macos-arm64.json", test_updates::signed_manifest(releases->first));
    {
      Server honest(files_of(releases->data, true));
      EXPECT_EQ(update_job(service_settings(honest.origin())), "Ready");
    }
    write_text(releases->data / "releases/macos-arm64.json", second);
    installed = listing(app());
    fs::copy(home.path(), pristine.path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }

  fs::path app() const { return home.root() / "Quillmere.app"; }

  // The job against the behaviour ends with `expected`; the game is the first release, whole
  // and playable; no stage is left.
  void expect_refused(const char* name, const Server::Behaviour& behaviour, const char* expected) {
    SCOPED_TRACE(name);
    // Each attack meets the first release freshly installed, with nothing fetched before it.
    fs::remove_all(home.path() / "Library");
    fs::copy(pristine.path(), home.path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    Server server(behaviour);
    EXPECT_EQ(update_job(service_settings(server.origin())), expected);
    EXPECT_EQ(listing(app()), installed);
    const auto& exe = releases->first["mac_game"]["executable"];
    EXPECT_TRUE(updates::macos::game::verify_play(app() / "Contents/MacOS/quillmere",
                                                  {exe["sha256"], exe["size"]}, service_settings(server.origin())));
    for (const auto& e : fs::directory_iterator(home.root()))
      EXPECT_FALSE(e.path().filename().string().starts_with(".quillmere-update-"));
  }

  // The second release with its index replaced by `index` (under a head of its own, both
  // stored under their digests).
  std::string manifest_with_index(const std::vector<std::uint8_t>& index, const std::string& text) {
    const std::string sha = crypto::sha256_hex(index);
    write_text(releases->data / "artifacts" / sha, std::string(index.begin(), index.end()));
    quillmere::delta::IndexHead head{{sha, index.size()}, {crypto::sha256_hex(text), text.size()}, {}};
    const std::string head_text = quillmere::delta::head_text(head);
    const std::string head_sha = crypto::sha256_hex(head_text);
    write_text(releases->data / "artifacts" / head_sha, head_text);
    ordered_json payload = releases->second;
    payload["mac_game"]["index"] = {{"sha256", head_sha}, {"size", head_text.size()}};
    return test_updates::signed_manifest(payload);
  }
  Server::Behaviour serving_manifest(std::string manifest) {
    return files_of(releases->data, true, [manifest](Peer& p, const std::string& path, std::string&) {
      if (path != "/releases/macos-arm64.json") return true;
      p.send(answer(200, manifest));
      return false;
    });
  }

  static Releases* releases;
  Home home;
  TempDir pristine;
  Listing installed;
};

Releases* DeltaAttacks::releases = nullptr;

bool is_named(const std::string& path, const std::string& sha) { return path == "/releases/" + sha + ".bin"; }

TEST_F(DeltaAttacks, WrongOrCutBytesOfPacksAndPatches) {
  const BundleIndex index = releases->index();
  std::set<std::string> packs, patches;
  for (const auto& p : index.packs) packs.insert("/releases/" + p.sha256 + ".bin");
  // Where each patch is fetched from: its patch pack when it is in one, else its own artifact.
  for (const auto& e : index.entries)
    for (const auto& p : e.patches)
      patches.insert("/releases/" +
                     (p.block ? index.packs[index.blocks[*p.block].pack].sha256 : p.patch.sha256) + ".bin");
  ASSERT_FALSE(patches.empty()) << "the second release patches the changed art from the first";
  // One byte flipped in the middle of what is asked for (the range, or the whole file).
  auto flip = [](const std::set<std::string>& which) {
    return [which](Peer& p, const std::string& path, std::string& bytes) {
      if (!which.contains(path)) return true;
      const auto range = range_of(p.request());
      bytes[range ? (range->first + range->second) / 2 : bytes.size() / 2] ^= 1;
      return true;
    };
  };
  // Every file (packs, patches and the zip alike) cut off halfway, after a head that promised it all.
  auto cut_off = [zip = releases->sha("bundle"), index_sha = releases->sha("index")](Peer& p, const std::string& path,
                                                                                   std::string& bytes) {
    if (!path.ends_with(".bin") || is_named(path, index_sha)) return true;
    const auto range = range_of(p.request());
    const std::size_t first = range ? range->first : 0;
    const std::size_t length = range ? range->second - range->first + 1 : bytes.size();
    p.send(head(range ? 206 : 200, length) + bytes.substr(first, length / 2));
    return false;
  };
  // A range answered with fewer bytes than asked for, announced as such.
  auto short_range = [packs](Peer& p, const std::string& path, std::string& bytes) {
    auto range = range_of(p.request());
    if (!packs.contains(path) || !range) return true;
    p.send(answer(206, bytes.substr(range->first, (range->second - range->first) / 2)));
    return false;
  };
  expect_refused("every file cut off", files_of(releases->data, true, cut_off), texts::download_interrupted);
  expect_refused("a pack with a wrong byte", files_of(releases->data, true, flip(packs)), texts::verification_failed);
  expect_refused("a patch with a wrong byte", files_of(releases->data, true, flip(patches)), texts::verification_failed);
  expect_refused("a short range", files_of(releases->data, true, short_range), texts::verification_failed);
}

// A pack that trickles: the stall limit ends its run, and the update falls back once to the
// zip, which installs the release whole. Nothing of the pack is used.
TEST_F(DeltaAttacks, ASlowPackFallsBackToTheZip) {
  std::set<std::string> packs;
  for (const auto& p : releases->index().packs) packs.insert("/releases/" + p.sha256 + ".bin");
  Server server(files_of(releases->data, true, [packs](Peer& p, const std::string& path, std::string&) {
    const auto range = range_of(p.request());
    if (!packs.contains(path) || !range) return true;
    if (!p.send(head(206, range->second - range->first + 1))) return false;
    while (p.pause(std::chrono::milliseconds(500)) && p.send(" ")) {
    }
    return false;
  }));
  EXPECT_EQ(update_job(service_settings(server.origin())), "Ready");
  const auto paths = server.paths();
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/releases/" + releases->sha("bundle") + ".bin"), paths.end())
      << "the zip was fetched";
  const auto& exe = releases->second["mac_game"]["executable"];
  EXPECT_TRUE(updates::macos::game::verify_play(app() / "Contents/MacOS/quillmere", {exe["sha256"], exe["size"]},
                                                service_settings(server.origin())));
  EXPECT_NE(listing(app()), installed);
}

// Not an attack: a service far away. Where the round trip is long the ranges are asked for
// several at once (here the levels' blocks and the patch pack's), and the release installs
// through the index as it does nearby.
TEST_F(DeltaAttacks, ALongRoundTripKeepsSeveralRangesInFlight) {
  auto busy = std::make_shared<std::atomic<int>>(0);
  auto most = std::make_shared<std::atomic<int>>(0);
  Server server(files_of(releases->data, true, [busy, most](Peer& p, const std::string& path, std::string&) {
    if (!path.ends_with(".bin")) return true;
    const int now = ++*busy;
    for (int seen = *most; now > seen && !most->compare_exchange_weak(seen, now);) {
    }
    const bool go_on = p.pause(std::chrono::milliseconds(40));  // the answer's first byte, a round trip later
    --*busy;
    return go_on;
  }));
  EXPECT_EQ(update_job(service_settings(server.origin())), "Ready");
  const auto paths = server.paths();
  EXPECT_EQ(std::find(paths.begin(), paths.end(), "/releases/" + releases->sha("bundle") + ".bin"), paths.end())
      << "the zip was not fetched";
  EXPECT_GE(most->load(), 2) << "ranges in flight at once";
  const auto& exe = releases->second["mac_game"]["executable"];
  EXPECT_TRUE(updates::macos::game::verify_play(app() / "Contents/MacOS/quillmere", {exe["sha256"], exe["size"]},
                                                service_settings(server.origin())));
  EXPECT_NE(listing(app()), installed);
}

// Not an attack: a slow line. The patch pack's range trickles in over about three seconds, a
// few hundred bytes at a time; the bar and the speed are told again at least once a second all
// the while, not only when 64 KiB have come.
TEST_F(DeltaAttacks, ProgressMovesEverySecondOnASlowLine) {
  const BundleIndex index = releases->index();
  std::string patch_pack;
  for (const auto& e : index.entries)
    for (const auto& p : e.patches)
      if (p.block) patch_pack = "/releases/" + index.packs[index.blocks[*p.block].pack].sha256 + ".bin";
  ASSERT_FALSE(patch_pack.empty());
  Server server(files_of(releases->data, true, [patch_pack](Peer& p, const std::string& path, std::string& bytes) {
    const auto range = range_of(p.request());
    if (path != patch_pack || !range) return true;
    const std::string body = bytes.substr(range->first, range->second - range->first + 1);
    const std::string whole =
        answer(206, body,
               "Content-Range: bytes " + std::to_string(range->first) + "-" + std::to_string(range->second) + "/" +
                   std::to_string(bytes.size()) + "\r\n");
    const std::size_t piece = whole.size() / 10 + 1;
    for (std::size_t at = 0; at < whole.size(); at += piece)
      if (!p.send(std::string_view(whole).substr(at, piece)) || !p.pause(std::chrono::milliseconds(300))) return false;
    return false;
  }));
  auto [events, receiver] = channel::make<updates::Event>();
  std::string outcome;
  std::thread job([&, events = std::move(events)] {
    auto ran = updates::run(updates::Resume{{"Merlin_7", std::string(64, 'a')}}, events, service_settings(server.origin()));
    outcome = !ran ? ran.error() : std::holds_alternative<updates::Ready>(*ran) ? "Ready" : "another end";
  });
  using Clock = std::chrono::steady_clock;
  std::vector<Clock::time_point> told;  // each progress of the download
  for (;;) {
    auto next = receiver.try_recv();
    if (auto* event = std::get_if<updates::Event>(&next)) {
      if (auto* p = std::get_if<updates::Progress>(event); p && p->label == texts::label_downloading_quillmere)
        told.push_back(Clock::now());
    } else if (std::holds_alternative<channel::Disconnected>(next)) {
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  job.join();
  ASSERT_EQ(outcome, "Ready");
  ASSERT_GE(told.size(), 2u);
  EXPECT_GE(told.back() - told.front(), std::chrono::seconds(2)) << "the range trickled";
  for (std::size_t i = 1; i < told.size(); ++i)
    EXPECT_LT(told[i] - told[i - 1], std::chrono::seconds(1)) << "progress " << i << " of " << told.size();
}

TEST_F(DeltaAttacks, IndexesWhosePathsLeaveTheBundleOrRepeat) {
  const BundleIndex good = releases->index();
  auto with = [&](const std::function<void(BundleIndex&)>& change) {
    BundleIndex index = good;
    change(index);
    return quillmere::delta::index_text(index);
  };
  const std::pair<const char*, std::string> cases[] = {
      {"a parent part", with([](BundleIndex& i) { i.entries.back().path = "Contents/../../../escaped"; })},
      {"an absolute path", with([&](BundleIndex& i) { i.entries.back().path = (home.path() / "escaped").string(); })},
      {"a repeated path", with([](BundleIndex& i) { i.entries.push_back(i.entries.front()); })},
      {"a link out, then a file through it",
       with([](BundleIndex& i) {
         quillmere::delta::Entry link;
         link.path = "Contents/out", link.link = true, link.mode = 0777, link.target = "../../..";
         auto file = i.entries.back();
         file.path = "Contents/out/escaped";
         i.entries.push_back(link);
         i.entries.push_back(file);
       })},
  };
  for (const auto& [name, text] : cases) {
    const auto index = quillmere::delta::compress(crypto::bytes_of(text), 3);
    expect_refused(name, serving_manifest(manifest_with_index(index, text)), texts::verification_failed);
    EXPECT_FALSE(fs::exists(home.path() / "escaped"));
    EXPECT_FALSE(fs::exists(home.root().parent_path() / "escaped"));
  }
}

TEST_F(DeltaAttacks, OversizedIndexes) {
  // 65 MiB of JSON in a few kilobytes, and an index head the manifest itself says is too large.
  const std::string spaces(quillmere::delta::index_text_limit + 1, ' ');
  expect_refused("an index that unpacks past its limit",
                 serving_manifest(manifest_with_index(quillmere::delta::compress(crypto::bytes_of(spaces), 3),
                                                      std::string(100, ' '))),
                 texts::verification_failed);
  ordered_json payload = releases->second;
  payload["mac_game"]["index"]["size"] = quillmere::delta::head_limit + 1;
  std::vector<std::string> asked;
  Server server(serving_manifest(test_updates::signed_manifest(payload)));
  EXPECT_EQ(update_job(service_settings(server.origin())), texts::verification_failed);
  EXPECT_EQ(listing(app()), installed);
  for (const auto& path : server.paths()) EXPECT_FALSE(is_named(path, releases->sha("index"))) << "never fetched";
}

}  // namespace
}  // namespace hostile
