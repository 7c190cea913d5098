// Whole update jobs against a hostile service: every attack on the manifest or on a file of the
// release ends the job with its player-facing text within seconds and with nothing installed from it.
#include <gtest/gtest.h>

#include <chrono>

#include "dev_paths.hpp"
#include "support/hostile_server.hpp"
#include "job_home.hpp"
#include "support/signing.hpp"
#include "texts.hpp"
#include "updates/manifest.hpp"

namespace hostile {
namespace {

using namespace std::chrono_literals;
using nlohmann::ordered_json;

constexpr std::string_view manifest_path = "/releases/macos-arm64.json";

// Serves `manifest` at the manifest path and hands every other request to `attack`.
Server::Behaviour serving(std::string manifest, Server::Behaviour attack) {
  return [manifest = std::move(manifest), attack = std::move(attack)](Peer& p) {
    if (p.request().path == manifest_path)
      p.send(answer(200, manifest));
    else
      attack(p);
  };
}

const Server::Behaviour endless = [](Peer& p) {
  p.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
  const std::string block(65'536, '{');
  while (p.send(block)) {
  }
};
const Server::Behaviour sixty_four_mib = [](Peer& p) {
  constexpr std::size_t total = 64u << 20;
  const std::string block(1u << 20, ' ');
  p.send(head(200, total));
  for (std::size_t sent = 0; sent < total && p.send(block); sent += block.size()) {
  }
};
// Fewer bytes than any cap or size of the release, then the end of the connection.
const Server::Behaviour dropped = [](Peer& p) { p.send(head(200, 1800) + std::string(900, ' ')); };
const Server::Behaviour redirected = [](Peer& p) {
  p.send(answer(307, "", "Location: https://127.0.0.1:1" + p.request().path + "\r\n"));
};

// A release whose game bundle (and, from build 17 without a bundle, launcher) must be fetched.
ordered_json release(std::uint64_t revision = 7, std::uint64_t launcher_build = 16) {
  return test_updates::release_payload(revision, launcher_build);
}

struct Case {
  const char* name;
  Server::Behaviour behaviour;
  const char* expected;
  bool keeps_start = false;  // what arrived of the file is kept in the fetched store for the next run
};

std::string file_path(char digest) { return "/releases/" + std::string(64, digest) + ".bin"; }

class JobAttacks : public ::testing::Test {
 protected:
  // Runs the job against the behaviour: its text, a few seconds at most, and HOME as it was.
  void expect_refused(const Case& c) {
    SCOPED_TRACE(c.name);
    Home home;
    fs::create_directories(home.root());
    for (const auto& [name, bytes] : seeded) write_text(home.root() / name, bytes);
    const Listing before = listing(home.path());

    Server server(c.behaviour);
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(update_job(service_settings(server.origin())), c.expected);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    Listing after = listing(home.path());
    std::size_t kept = std::erase_if(after, [](const auto& e) { return e.first.find("/.quillmere-delta") != std::string::npos; });
    EXPECT_EQ(after, before);
    EXPECT_EQ(kept, c.keeps_start ? 2u : 0u) << "the store and one partial file";
    EXPECT_LT(server.bytes_sent(), std::size_t{24} << 20);
    // The job got as far as the request under attack, and no further.
    auto paths = server.paths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.back(), attacked);
  }
  std::vector<std::pair<std::string, std::string>> seeded;  // files put in the install root first
  std::string attacked{manifest_path};
};

TEST_F(JobAttacks, OnTheManifest) {
  auto other_key = [] {
    std::string text = release().dump();
    return test_updates::envelope(text, test_updates::sign(text, dev::bundle_private));
  };
  const Case cases[] = {
      {"redirect", redirected, texts::release_unavailable},
      {"endless body", endless, texts::verification_failed},
      {"64 MiB of JSON", sixty_four_mib, texts::verification_failed},
      {"connection dropped mid-body", dropped, texts::download_interrupted},
      {"signed with another key", [m = other_key()](Peer& p) { p.send(answer(200, m)); }, texts::verification_failed},
      {"signature over a re-serialised payload",
       [](Peer& p) {
         std::string signed_text = release().dump();
         std::string sent = release().dump(1);
         p.send(answer(200, test_updates::envelope(sent, test_updates::sign(signed_text, dev::release_private))));
       },
       texts::verification_failed},
  };
  for (const auto& c : cases) expect_refused(c);
}

TEST_F(JobAttacks, AReplayedOlderManifestIsRefused) {
  seeded = {{"12.json", test_updates::signed_manifest(release(12))}};
  const Case cases[] = {
      {"older revision", serving(test_updates::signed_manifest(release(11)), endless), texts::verification_failed},
      {"newer revision, older launcher build",
       serving(test_updates::signed_manifest(release(13, 15)), endless), texts::verification_failed},
  };
  for (const auto& c : cases) expect_refused(c);
}

TEST_F(JobAttacks, OnTheGameBundle) {
  attacked = file_path('e');  // mac_game.bundle of the test release
  const std::string manifest = test_updates::signed_manifest(release());
  const Case cases[] = {
      {"redirect", serving(manifest, redirected), texts::release_unavailable},
      {"endless body", serving(manifest, endless), texts::verification_failed},
      {"64 MiB", serving(manifest, sixty_four_mib), texts::verification_failed},
      {"connection dropped mid-body", serving(manifest, dropped), texts::download_interrupted, true},
      {"other bytes of the right size", serving(manifest, [](Peer& p) { p.send(answer(200, std::string(5000, 'x'))); }),
       texts::verification_failed},
  };
  for (const auto& c : cases) expect_refused(c);
}

TEST_F(JobAttacks, OnTheStandAloneLauncher) {
  ordered_json newer = release(7, 17);
  newer.erase("mac_bundle");
  attacked = file_path('b');  // the launcher artifact
  const std::string manifest = test_updates::signed_manifest(newer);
  const Case cases[] = {
      {"endless body", serving(manifest, endless), texts::verification_failed},
      {"connection dropped mid-body", serving(manifest, dropped), texts::download_interrupted},
      {"other bytes of the right size", serving(manifest, [](Peer& p) { p.send(answer(200, std::string(2000, 'x'))); }),
       texts::verification_failed},
  };
  for (const auto& c : cases) expect_refused(c);
}

}  // namespace
}  // namespace hostile
