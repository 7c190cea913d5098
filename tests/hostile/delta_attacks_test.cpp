// Updates through the bundle index against a hostile service or cache: wrong or cut bytes in a
// pack or a patch, ranges answered short, misplaced or whole, slow packs and indexes, an index
// whose paths leave the bundle, repeat or collide once case or Unicode form is ignored, an index
// too large. Each ends with the player-facing text and nothing installed from it (the installed
// game playable), or with the release installed through the zip where the zip can help.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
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
#include "relay.hpp"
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

  // The job against the behaviour installs the second release; `through_zip`: by the zip (it
  // was asked for), else without it.
  void expect_installed(const char* name, const Server::Behaviour& behaviour, bool through_zip,
                        const std::function<void()>& before = {}) {
    SCOPED_TRACE(name);
    fs::remove_all(home.path() / "Library");
    fs::copy(pristine.path(), home.path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    if (before) before();
    Server server(behaviour);
    EXPECT_EQ(update_job(service_settings(server.origin())), "Ready");
    expect_second_installed(server.origin());
    const auto paths = server.paths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/releases/" + releases->sha("bundle") + ".bin"),
              through_zip ? 1 : 0);
    EXPECT_FALSE(fs::exists(home.root() / ".quillmere-delta")) << "nothing fetched is left";
  }
  void expect_second_installed(const std::string& origin) {
    const auto& exe = releases->second["mac_game"]["executable"];
    EXPECT_TRUE(updates::macos::game::verify_play(app() / "Contents/MacOS/quillmere", {exe["sha256"], exe["size"]},
                                                  service_settings(origin)));
    EXPECT_EQ(updates::macos::plist(app(), "CFBundleVersion"), "2.0");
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

// The head of a 206 for bytes first..last of a file of `total`, announcing `length` body bytes.
std::string range_head(std::size_t first, std::size_t last, std::size_t total, std::size_t length) {
  return "HTTP/1.1 206 Partial\r\nContent-Length: " + std::to_string(length) + "\r\nContent-Range: bytes " +
         std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(total) +
         "\r\nConnection: close\r\n\r\n";
}

// The bytes of partial pieces a cut-off run kept.
std::uint64_t partial_bytes(const fs::path& root) {
  std::uint64_t n = 0;
  std::error_code ec;
  for (fs::directory_iterator it(root / ".quillmere-delta", ec), end; !ec && it != end; it.increment(ec))
    if (it->path().string().ends_with(".partial")) n += fs::file_size(it->path());
  return n;
}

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
    p.send((range ? range_head(first, first + length - 1, bytes.size(), length) : head(200, length)) +
           bytes.substr(first, length / 2));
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
  EXPECT_GT(partial_bytes(home.root()), 0u) << "what arrived is kept";
  // Fetched again once in the same run, still wrong: the zip, which is whole, installs it.
  expect_installed("a pack with a wrong byte", files_of(releases->data, true, flip(packs)), true);
  expect_installed("a patch with a wrong byte", files_of(releases->data, true, flip(patches)), true);
  // A 206 without a Content-Range says nothing of what it holds: a server without working ranges.
  expect_installed("a short range that does not say so", files_of(releases->data, true, short_range), true);
}

// What a cache in front of the service may do to ranges. A 206 with a start of the range asked
// for is a short answer: the rest is asked for and the delta completes. A 206 of another range
// (cached under the URL alone) or a 200 to a range request is a server without working ranges:
// one fallback to the zip, and the transfer is stopped before its body is read.
TEST_F(DeltaAttacks, RangesAnsweredShortMisplacedOrWhole) {
  std::set<std::string> packs;
  for (const auto& p : releases->index().packs) packs.insert("/releases/" + p.sha256 + ".bin");
  auto range_answer = [](std::size_t first, std::size_t last, const std::string& bytes) {
    return answer(206, bytes.substr(first, last - first + 1),
                  "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                      std::to_string(bytes.size()) + "\r\n");
  };
  auto short_206 = [&](Peer& p, const std::string& path, std::string& bytes) {
    const auto range = range_of(p.request());
    if (!packs.contains(path) || !range) return true;
    const std::size_t last = range->first + std::max<std::size_t>(1, (range->second - range->first) / 3);
    p.send(range_answer(range->first, std::min(last, range->second), bytes));
    return false;
  };
  auto misplaced_206 = [&](Peer& p, const std::string& path, std::string& bytes) {
    const auto range = range_of(p.request());
    if (!packs.contains(path) || !range) return true;
    // The range some other player asked for first.
    const std::size_t length = range->second - range->first + 1;
    const std::size_t first = range->first >= 1 ? range->first - 1 : range->first + 1;
    p.send(range_answer(first, std::min(first + length - 1, bytes.size() - 1), bytes));
    return false;
  };
  std::atomic<std::size_t> padded_sent{0};
  auto whole_200 = [&](Peer& p, const std::string& path, std::string& bytes) {
    if (!packs.contains(path) || !range_of(p.request())) return true;
    // The whole pack and then some: 32 MiB more than was asked for, none of which may be read.
    std::string body = bytes + std::string(32u << 20, 'x');
    if (p.send(head(200, body.size()))) {
      for (std::size_t at = 0; at < body.size(); at += 1 << 16) {
        if (!p.send(std::string_view(body).substr(at, 1 << 16))) break;
        padded_sent += 1 << 16;
      }
    }
    return false;
  };
  expect_installed("a short 206", files_of(releases->data, true, short_206), false);
  expect_installed("a 206 of another range", files_of(releases->data, true, misplaced_206), true);
  expect_installed("a 200 to a range request", files_of(releases->data, true, whole_200), true);
  EXPECT_LT(padded_sent.load(), 8u << 20) << "the transfer was stopped, not read to its end";
}

// A pack that stalls halfway: the run ends with the stall limit, keeping what arrived, and the
// next run asks for the rest only (a Range from where it stopped), never for the zip.
TEST_F(DeltaAttacks, ASlowPackKeepsWhatArrivedAndTheNextRunResumes) {
  std::set<std::string> packs;
  for (const auto& p : releases->index().packs) packs.insert("/releases/" + p.sha256 + ".bin");
  {
    Server server(files_of(releases->data, true, [packs](Peer& p, const std::string& path, std::string& bytes) {
      const auto range = range_of(p.request());
      if (!packs.contains(path) || !range) return true;
      const std::size_t length = range->second - range->first + 1;
      if (!p.send(range_head(range->first, range->second, bytes.size(), length) + bytes.substr(range->first, length / 2)))
        return false;
      while (p.pause(std::chrono::milliseconds(500)) && p.send(" ")) {
      }
      return false;
    }));
    EXPECT_EQ(update_job(service_settings(server.origin())), texts::download_interrupted);
    const auto paths = server.paths();
    EXPECT_EQ(std::find(paths.begin(), paths.end(), "/releases/" + releases->sha("bundle") + ".bin"), paths.end())
        << "no zip started in the run that stalled";
  }
  EXPECT_EQ(listing(app()), installed) << "the installed game untouched";
  std::vector<std::pair<std::size_t, std::size_t>> asked;
  std::mutex mutex;
  Server honest(files_of(releases->data, true, [&](Peer& p, const std::string& path, std::string&) {
    if (const auto range = range_of(p.request()); range && packs.contains(path)) {
      std::lock_guard lock(mutex);
      asked.push_back(*range);
    }
    return true;
  }));
  EXPECT_EQ(update_job(service_settings(honest.origin())), "Ready");
  expect_second_installed(honest.origin());
  const auto paths = honest.paths();
  EXPECT_EQ(std::find(paths.begin(), paths.end(), "/releases/" + releases->sha("bundle") + ".bin"), paths.end());
  std::size_t again = 0;
  for (const auto& [first, last] : asked) again += last - first + 1;
  std::uint64_t all = 0;
  for (const auto& b : releases->index().blocks) all += b.length;
  EXPECT_LT(again, all) << "only what had not arrived was asked for again";
}

// A server without working ranges sends the update to the zip; a zip cut off halfway is kept,
// and the next run asks for the rest of it only. Its digest is checked over the whole.
TEST_F(DeltaAttacks, AZipCutOffIsKeptAndResumed) {
  const std::string zip = "/releases/" + releases->sha("bundle") + ".bin";
  std::set<std::string> packs;
  for (const auto& p : releases->index().packs) packs.insert("/releases/" + p.sha256 + ".bin");
  std::size_t zip_size = 0;
  {
    Server server(files_of(releases->data, true, [&](Peer& p, const std::string& path, std::string& bytes) {
      if (packs.contains(path)) {
        p.send(answer(200, bytes));  // ranges ignored
        return false;
      }
      if (path != zip) return true;
      zip_size = bytes.size();
      p.send(head(200, bytes.size()) + bytes.substr(0, bytes.size() / 2));
      return false;
    }));
    EXPECT_EQ(update_job(service_settings(server.origin())), texts::download_interrupted);
  }
  EXPECT_EQ(listing(app()), installed);
  std::optional<std::pair<std::size_t, std::size_t>> asked;
  Server honest(files_of(releases->data, true, [&](Peer& p, const std::string& path, std::string& bytes) {
    if (packs.contains(path)) {
      p.send(answer(200, bytes));
      return false;
    }
    if (path == zip) asked = range_of(p.request());
    return true;
  }));
  EXPECT_EQ(update_job(service_settings(honest.origin())), "Ready");
  expect_second_installed(honest.origin());
  ASSERT_TRUE(asked) << "the zip was asked for with a Range";
  EXPECT_EQ(asked->first, zip_size / 2);
  EXPECT_EQ(asked->second, zip_size - 1);
  EXPECT_FALSE(fs::exists(home.root() / ".quillmere-delta"));
}

// Every piece the update needs, as the packs and artifacts hold it, placed in the fetched store
// as a cut-off run would have left it; `flip` changes one byte of each (same size).
void plant_pieces(const Releases& releases, const fs::path& root, bool flip) {
  const BundleIndex index = releases.index();
  const fs::path store = root / ".quillmere-delta";
  fs::create_directories(store);
  ::chmod(store.c_str(), 0700);
  auto plant = [&](const std::string& sha, std::string bytes) {
    if (flip) bytes[bytes.size() / 2] ^= 1;
    write_text(store / sha, bytes);
  };
  const fs::path artifacts = releases.data / "artifacts";
  for (const auto& b : index.blocks)
    plant(b.sha256, read_all(artifacts / index.packs[b.pack].sha256).substr(b.offset, b.length));
  for (const auto& e : index.entries)
    for (const auto& p : e.patches)
      if (fs::exists(artifacts / p.patch.sha256)) plant(p.patch.sha256, read_all(artifacts / p.patch.sha256));
  auto head = quillmere::delta::read_head(read_all(artifacts / releases.sha("index")));
  plant(head->index.sha256, read_all(artifacts / head->index.sha256));
}

// Kept pieces damaged since they were fetched (a power cut, a bad disk block: the same size,
// one byte changed) are checked, fetched again in the same run, and the update completes
// without the zip.
TEST_F(DeltaAttacks, DamagedKeptPiecesAreFetchedAgain) {
  std::set<std::string> packs;
  for (const auto& p : releases->index().packs) packs.insert("/releases/" + p.sha256 + ".bin");
  std::atomic<int> pack_requests{0};
  expect_installed("flipped kept pieces",
                   files_of(releases->data, true,
                            [&](Peer&, const std::string& path, std::string&) {
                              if (packs.contains(path)) ++pack_requests;
                              return true;
                            }),
                   false, [&] { plant_pieces(*releases, home.root(), true); });
  EXPECT_GT(pack_requests.load(), 0) << "the damaged blocks were fetched again";
  // Whole kept pieces are used as they are: nothing of the packs is fetched.
  pack_requests = 0;
  expect_installed("sound kept pieces",
                   files_of(releases->data, true,
                            [&](Peer&, const std::string& path, std::string&) {
                              if (packs.contains(path)) ++pack_requests;
                              return true;
                            }),
                   false, [&] { plant_pieces(*releases, home.root(), false); });
  EXPECT_EQ(pack_requests.load(), 0);
}

// The launcher's scratch names holding something it did not write: each is removed (a link
// itself, never what it points to) and made again, and the update completes.
TEST_F(DeltaAttacks, ScratchNamesThatAreNotWhatTheLauncherWroteAreMadeAgain) {
  TempDir outside;
  write_text(outside / "precious", "keep me");
  const fs::path store = home.root() / ".quillmere-delta";
  const fs::path kept = home.root() / ".quillmere-index";
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"a file at the store", [&] { write_text(store, "x"); }},
      {"a FIFO at the store", [&] { ASSERT_EQ(::mkfifo(store.c_str(), 0600), 0); }},
      {"a link at the store", [&] { fs::create_directory_symlink(outside.path(), store); }},
      {"an unusable folder at the store",
       [&] {
         fs::create_directory(store);
         write_text(store / "x", "x");
         ::chmod(store.c_str(), 0);
       }},
      {"a FIFO at the kept index", [&] { ASSERT_EQ(::mkfifo(kept.c_str(), 0600), 0); }},
      {"a folder at the kept index", [&] { fs::create_directories(kept / "inside"); }},
      {"a link at the kept index", [&] { fs::create_symlink(outside / "precious", kept); }},
  };
  for (const auto& [name, plant] : cases) {
    expect_installed(name, files_of(releases->data, true), false, [&] {
      fs::remove_all(kept);
      plant();
    });
    EXPECT_EQ(read_all(outside / "precious"), "keep me");
    EXPECT_EQ(fs::directory_iterator(outside.path()) == fs::directory_iterator(), false);
    struct stat st {};
    EXPECT_TRUE(::lstat(kept.c_str(), &st) == 0 && S_ISREG(st.st_mode)) << "the index is kept again";
  }
}

// A full disk while the new bundle is written: the job ends with its sentence (no SIGBUS from a
// page the file system could not supply), the installed game untouched; with room again, the
// same pieces install it.
TEST_F(DeltaAttacks, AFullDiskDuringAssemblyIsASentenceNotACrash) {
  // A small file system of the test's own at the install root, in a mount namespace of its own.
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    GTEST_SKIP() << "no mount namespace here";
  fs::remove_all(home.path() / "Library");
  fs::copy(pristine.path(), home.path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  const TempDir copy;
  fs::copy(home.root(), copy.path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  fs::remove_all(home.root());
  fs::create_directories(home.root());
  ASSERT_EQ(::mount("tmpfs", home.root().c_str(), "tmpfs", 0, "size=8m"), 0);
  fs::copy(copy.path(), home.root(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  plant_pieces(*releases, home.root(), false);
  // What is left: one page, far less than the patched 400 KiB art file needs.
  struct statvfs vfs {};
  ASSERT_EQ(::statvfs(home.root().c_str(), &vfs), 0);
  const std::uint64_t free_bytes = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  write_text(home.root() / "filler", std::string(free_bytes - 4096, 'f'));
  {
    Server server(files_of(releases->data, true));
    EXPECT_EQ(update_job(service_settings(server.origin())), texts::check_permissions);
    fs::remove(home.root() / "filler");
    EXPECT_EQ(listing(app()), installed) << "the installed game untouched";
    EXPECT_EQ(update_job(service_settings(server.origin())), "Ready");
    expect_second_installed(server.origin());
  }
  ::umount2(home.root().c_str(), MNT_DETACH);
}

// With every connection cut after 100,000 bytes, each run keeps what arrived and the next goes
// on from there: the update completes within a bounded number of runs, and the line carries at
// most 1.2 times the bytes of a clean run (counted at the relay, TLS and all).
TEST_F(DeltaAttacks, ConnectionsCutEvery100000BytesStillFinishTheUpdate) {
  Server server(files_of(releases->data, true));
  const int port = std::stoi(server.origin().substr(server.origin().rfind(':') + 1));
  std::uint64_t clean = 0;
  {
    Relay relay(port, 0);
    EXPECT_EQ(update_job(service_settings(relay.origin())), "Ready");
    clean = relay.received();
  }
  expect_second_installed(server.origin());
  fs::remove_all(home.path() / "Library");
  fs::copy(pristine.path(), home.path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);

  Relay relay(port, 100'000);
  int runs = 0;
  std::string last;
  while (runs < 30 && last != "Ready") {
    last = update_job(service_settings(relay.origin()));
    ++runs;
    if (last != "Ready") {
      ASSERT_EQ(last, texts::download_interrupted) << "run " << runs;
    }
  }
  ASSERT_EQ(last, "Ready") << "after " << runs << " runs";
  expect_second_installed(server.origin());
  const auto paths = server.paths();
  EXPECT_EQ(std::find(paths.begin(), paths.end(), "/releases/" + releases->sha("bundle") + ".bin"), paths.end());
  const double ratio = static_cast<double>(relay.received()) / static_cast<double>(clean);
  std::printf("cut every 100000 bytes: %d runs, %llu bytes vs %llu clean (%.3fx)\n", runs,
              static_cast<unsigned long long>(relay.received()), static_cast<unsigned long long>(clean), ratio);
  EXPECT_LE(ratio, 1.2);
  EXPECT_LE(runs, static_cast<int>(clean / 50'000) + 2) << "each run gets on by a good part of its 100,000 bytes";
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
