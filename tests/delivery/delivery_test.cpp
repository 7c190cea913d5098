// The released files served by nginx from the data folder, the rest passed on to the service,
// with the shipped configuration: a first install and a delta update through it are the
// release byte for byte, over HTTP/2 and HTTP/1.1; fronts that break byte ranges (ignored, or
// cached under the URL alone) still end in the release; and the sign-in limits count the
// player's own address behind the proxy.
#include <random>
#include <regex>

#include "dev_paths.hpp"
#include "job_fixture.hpp"
#include "nginx_front.hpp"
#include "quillmere/delta/bundle_index.hpp"
#include "quillmere/delta/index_head.hpp"
#include "quillmere/wire/wire.hpp"
#include "service/release_record.hpp"
#include "service/signing_key.hpp"
#include "support/folder_snapshot.hpp"

namespace delivery {
namespace {

namespace fs = std::filesystem;
using jobs_test::job;
using jobs_test::trace;

// The address nginx connects to the service from, which alone may forward client addresses.
constexpr const char* proxy_address = "127.0.0.2";

std::string random_text(std::size_t n, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::string out(n, '\0');
  for (auto& c : out) c = static_cast<char>(random());
  return out;
}

struct LogLine {
  std::string protocol, uri, range;
  int status;
  std::uint64_t bytes;
};

std::vector<LogLine> lines_of(const std::string& log) {
  std::vector<LogLine> out;
  static const std::regex line(R"((\S+) (\d+) (\S+) (\d+) (.*))");
  std::istringstream in(log);
  for (std::string text; std::getline(in, text);) {
    std::smatch m;
    if (std::regex_match(text, m, line)) out.push_back({m[1], m[3], m[5], std::stoi(m[2]), std::stoull(m[4])});
  }
  return out;
}

class DeliveryTest : public ::testing::Test {
 protected:
  DeliveryTest() : ticket(ticket_for(service)) {}

  // Starts a front with this server configuration on a free port; the launcher's origin.
  void front(const std::function<std::string(int port)>& conf) {
    const int port = free_port();
    nginx = std::make_unique<NginxFront>(conf(port), port);
    settings.service_origin = nginx->origin();
    settings.signin_origin = nginx->origin();
  }
  std::string shipped(int port) const { return shipped_conf(port, service.port(), data.root, proxy_address); }

  // A sealed game bundle with these resources, published as `revision` with its index.
  fs::path publish(std::uint64_t revision, const std::map<std::string, std::string>& resources) {
    const fs::path app = work / ("r" + std::to_string(revision)) / "Quillmere.app";
    fs::create_directories(app.parent_path());
    const std::string version = "1." + std::to_string(revision);
    must(release_tool({"bundle", "game", "--executable", (data.dir / "game").string(), "--icon",
                       (data.dir / "Quillmere.icns").string(), "--version", version, "--out", app.string()}));
    for (const auto& [name, content] : resources) write_text(app / "Contents/Resources" / name, content);
    must(release_tool({"seal", app.string()}));
    must(release_tool({"publish", "--data", data.root.string(), "--game-bundle", app.string(), "--launcher",
                       (data.dir / "launcher").string(), "--version", version, "--revision",
                       std::to_string(revision), "--launcher-build", "16", "--index", "yes"}));
    return app;
  }
  static void must(const Finished& done) {
    if (done.status != 0) throw std::runtime_error(done.output);
  }
  std::string update() {
    auto events = job(updates::Resume{{player, ticket}}, settings);
    auto lines = trace(events);
    return lines.empty() ? "" : lines.back();
  }
  service::ReleaseRecord release() const {
    auto key = service::load_public_key(dev::release_private);
    return service::read_envelope(read_text(data.root / "releases/macos-arm64.json"), *key).value();
  }
  // The packs the published release's index names.
  std::vector<std::string> packs() const {
    const fs::path artifacts = data.root / "artifacts";
    auto head = quillmere::delta::read_head(read_text(artifacts / release().mac_game->index->sha256));
    const std::string whole = read_text(artifacts / head.value().index.sha256);
    auto index = quillmere::delta::decode_index(
        std::span(reinterpret_cast<const std::uint8_t*>(whole.data()), whole.size()));
    std::vector<std::string> names;
    for (const auto& pack : index.value().packs) names.push_back(pack.sha256);
    return names;
  }
  // Whether the front sent this file whole (200, every byte) since log line `from`.
  bool sent_whole(const std::string& sha256, std::uint64_t size, std::size_t from) const {
    const auto lines = lines_of(nginx->access_log());
    for (std::size_t i = from; i < lines.size(); ++i)
      if (lines[i].uri == "/releases/" + sha256 + ".bin" && lines[i].status == 200 && lines[i].bytes == size) return true;
    return false;
  }
  test_support::Snapshot installed() const { return test_support::snapshot(home.root() / "Quillmere.app"); }

  // Two releases: the first installed through the front, the second (4 KiB of one file
  // changed) published for the update; the second's bundle.
  fs::path installed_first_then_publish_second() {
    const fs::path first = publish(4, {{"levels.dat", levels}, {"art.dat", art}});
    EXPECT_EQ(update(), "Ready");
    EXPECT_TRUE(installed() == test_support::snapshot(first)) << "the first install is the release";
    std::string changed = levels;
    changed.replace(300 << 10, 4096, random_text(4096, 13));
    return publish(5, {{"levels.dat", changed}, {"art.dat", art}});
  }

  jobs_test::Home home;
  DataFolder data;
  Service service{data.root, {"--trusted-proxy", proxy_address}};
  std::string ticket;
  Settings settings = build_settings();
  TempDir work;
  std::unique_ptr<NginxFront> nginx;
  const std::string levels = random_text(600 << 10, 11);
  const std::string art = random_text(900 << 10, 12);
};

struct Protocol : DeliveryTest, ::testing::WithParamInterface<bool> {};

TEST_P(Protocol, AFirstInstallAndADeltaUpdateThroughTheShippedFrontAreTheRelease) {
  const bool http2 = GetParam();
  front([&](int port) {
    std::string conf = shipped(port);
    if (!http2) conf = std::regex_replace(conf, std::regex(" ssl http2;"), " ssl;");
    return conf;
  });
  const fs::path second = installed_first_then_publish_second();
  const std::size_t from = lines_of(nginx->access_log()).size();
  ASSERT_EQ(update(), "Ready");
  EXPECT_TRUE(installed() == test_support::snapshot(second)) << "the update is the release";

  const auto lines = lines_of(nginx->access_log());
  ASSERT_GT(lines.size(), from);
  std::size_t partial = 0;
  for (std::size_t i = from; i < lines.size(); ++i) {
    const LogLine& l = lines[i];
    SCOPED_TRACE(l.uri);
    EXPECT_EQ(l.protocol, http2 ? "HTTP/2.0" : "HTTP/1.1");
    EXPECT_TRUE(l.status == 200 || l.status == 206) << l.status;
    if (l.status == 206) ++partial;
  }
  EXPECT_GT(partial, 0u) << "the update fetched byte ranges";
  const auto zip = release().mac_game->bundle;
  EXPECT_FALSE(sent_whole(zip.sha256, zip.size, from)) << "a delta update, not the zip";
  // Every released file came from nginx; the service sent none.
  EXPECT_EQ(service.log().find("body bytes of"), std::string::npos) << service.log();
}

INSTANTIATE_TEST_SUITE_P(Fronts, Protocol, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Http2" : "Http1"; });

TEST_F(DeliveryTest, WhatTheShippedFrontAnswersByPath) {
  front([&](int port) { return shipped(port); });
  const std::string manifest_url = nginx->origin() + "/releases/macos-arm64.json";
  auto envelope = https(manifest_url, {bearer(ticket)});
  EXPECT_EQ(envelope.status, 200);
  EXPECT_EQ(envelope.header("cache-control"), "no-store");
  EXPECT_EQ(https(manifest_url).status, 401);

  // A released file: only with a ticket; cached for good; one range as 206, without the
  // ticket check seeing the range.
  const fs::path artifacts = data.root / "artifacts";
  std::string name;
  for (const auto& e : fs::directory_iterator(artifacts))
    if (fs::file_size(e.path()) > 100) name = e.path().filename().string();
  ASSERT_FALSE(name.empty());
  const std::string url = nginx->origin() + "/releases/" + name + ".bin";
  const std::string content = read_text(artifacts / name);
  EXPECT_EQ(https(url).status, 401);
  EXPECT_EQ(https(url, {"Authorization: Bearer " + std::string(64, 'a')}).status, 401);
  auto whole = https(url, {bearer(ticket)});
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(whole.body, content);
  EXPECT_EQ(whole.header("cache-control"), "public, max-age=31536000, immutable");
  auto part = https(url, {bearer(ticket), "Range: bytes=10-49"});
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.body, content.substr(10, 40));
  EXPECT_EQ(part.header("content-range"), "bytes 10-49/" + std::to_string(content.size()));
  EXPECT_EQ(https(nginx->origin() + "/releases/" + std::string(64, '0') + ".bin", {bearer(ticket)}).status, 404);
  // The status and a revoked ticket pass through to the service.
  EXPECT_EQ(https(nginx->origin() + "/status").status, 200);
  EXPECT_EQ(https(nginx->origin() + "/api/auth/revoke", {bearer(ticket)}, "").status, 204);
  EXPECT_EQ(https(url, {bearer(ticket)}).status, 403);
}

// The launcher's side of these two fronts: a server without working ranges costs one zip.
TEST_F(DeliveryTest, AFrontThatIgnoresRangesStillEndsInTheRelease) {
  front([&](int port) { return std::regex_replace(shipped(port), std::regex("max_ranges 1;"), "max_ranges 0;"); });
  const fs::path second = installed_first_then_publish_second();
  const std::size_t from = lines_of(nginx->access_log()).size();
  EXPECT_EQ(update(), "Ready");
  EXPECT_TRUE(installed() == test_support::snapshot(second)) << "the update is the release";
  const auto zip = release().mac_game->bundle;
  EXPECT_TRUE(sent_whole(zip.sha256, zip.size, from)) << "the zip, once ranges proved not to work";
}

TEST_F(DeliveryTest, AFrontThatCachesByteRangesUnderTheUrlAloneStillEndsInTheRelease) {
  // A cache before the service keyed on the path only: the first 206 of a file is what every
  // later range of it gets.
  front([&](int port) {
    std::string conf = shipped(port);
    const std::size_t begin = conf.find("    location ~ \"^/releases/");
    const std::size_t end = conf.find("\n    }\n", begin) + 7;
    conf.replace(begin, end - begin,
                 "    location ~ \"^/releases/[0-9a-f]{64}\\.bin$\" {\n"
                 "        auth_request /_ticket;\n"
                 "        proxy_pass https://quillmere_service;\n"
                 "        proxy_cache ranges;\n"
                 "        proxy_cache_key $uri;\n"
                 "        proxy_cache_valid 200 206 1h;\n"
                 "        proxy_ignore_headers Cache-Control Expires;\n"
                 "        proxy_set_header Range $http_range;\n"
                 "        proxy_set_header If-Range $http_if_range;\n"
                 "        proxy_set_header Connection \"\";\n"
                 "        proxy_set_header X-Forwarded-For $remote_addr;\n"
                 "    }\n");
    return "proxy_cache_path " + (work / "cache").string() + " keys_zone=ranges:1m;\n" + conf;
  });
  const fs::path second = installed_first_then_publish_second();

  // Another player's update went through the cache first: one range of each pack is what
  // the cache now holds for it, and what it answers to every other range.
  const std::vector<std::string> names = packs();
  ASSERT_FALSE(names.empty());
  for (const auto& name : names) {
    const std::string url = nginx->origin() + "/releases/" + name + ".bin";
    auto first = https(url, {bearer(ticket), "Range: bytes=0-99"});
    auto other = https(url, {bearer(ticket), "Range: bytes=1000-1099"});
    ASSERT_EQ(first.status, 206);
    // The front is as broken as meant, or the test proves nothing.
    ASSERT_EQ(other.body, first.body);
  }

  const std::size_t from = lines_of(nginx->access_log()).size();
  const std::string outcome = update();
  const auto now = installed();
  // Never the wrong bytes: the old release or the new one, exactly.
  EXPECT_TRUE(now == test_support::snapshot(second) || now == test_support::snapshot(work / "r4/Quillmere.app"));
  EXPECT_EQ(outcome, "Ready");
  EXPECT_TRUE(now == test_support::snapshot(second)) << "the update is the release";
  const auto zip = release().mac_game->bundle;
  EXPECT_TRUE(sent_whole(zip.sha256, zip.size, from)) << "the zip, once ranges proved not to work";
}

TEST_F(DeliveryTest, OneAddressFailingBehindTheProxyLocksOutNoOtherAddress) {
  front([&](int port) { return shipped(port); });
  const std::string origin = nginx->origin();
  auto log_in = [&](const char* source, const Attempt& attempt, const std::string& password) {
    return https_from(source, origin + "/login", {}, attempt.form(player, password));
  };
  auto exchange_from = [&](const char* source, const std::string& code, const Attempt& attempt) {
    const std::string body = "{\"code\":\"" + code + "\",\"port\":" + std::to_string(attempt.port) +
                             ",\"verifier\":\"" + attempt.verifier + "\"}";
    return https_from(source, origin + "/api/auth/exchange", {"Content-Type: application/json"}, body);
  };
  // A stranger at 127.0.0.3 guesses the player's password and tries made-up codes.
  Attempt stranger;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(log_in("127.0.0.3", stranger, "guess-" + std::to_string(i)).status, 401);
  EXPECT_EQ(log_in("127.0.0.3", stranger, "guess-5").status, 429);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(exchange_from("127.0.0.3", std::string(64, 'c'), stranger).status, 401);
  EXPECT_EQ(exchange_from("127.0.0.3", std::string(64, 'c'), stranger).status, 429);
  // The player at 127.0.0.4 signs in and gets a ticket as if nothing had happened.
  Attempt own;
  Reply signed_in = log_in("127.0.0.4", own, player_password);
  ASSERT_EQ(signed_in.status, 303);
  const std::string location = signed_in.header("location");
  const std::string code = location.substr(location.find("code=") + 5, 64);
  Reply ticket_reply = exchange_from("127.0.0.4", code, own);
  EXPECT_EQ(ticket_reply.status, 200);
  EXPECT_TRUE(quillmere::wire::parse(ticket_reply.body));
  // A client at the proxy's own side of the front cannot pose as another address either: the
  // front overwrites what it claims.
  Attempt forger;
  Reply forged = https_from("127.0.0.3", origin + "/login", {"X-Forwarded-For: 127.0.0.9"},
                            forger.form(player, "guess-6"));
  EXPECT_EQ(forged.status, 429);
}

}  // namespace
}  // namespace delivery
