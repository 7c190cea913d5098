/*
 * Tests the update client against local servers, from the TLS trust decision up to an artifact
 * installed on disk. ClientTrust checks which servers and settings are accepted, Service checks
 * how statuses, caps and headers are handled, and Install adds a folder and a known artifact to
 * the same service. RawAnswers sends hand-made bytes with chosen pauses to test short, long and
 * stalled bodies. Failures are mostly compared as the user-visible text, so several causes may
 * share one text; counters on the server then show what was or was not requested. Routes and
 * answers have to be set before the request that uses them.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "support/hostile_server.hpp"
#include "support/loopback.hpp"
#include "platform/crypto.hpp"
#include "support/signing.hpp"
#include "support/temp_dir.hpp"
#include "texts.hpp"
#include "updates/artifact.hpp"
#include "updates/atomic_write.hpp"
#include "updates/client.hpp"
#include "updates/delta/fetcher.hpp"
#include "jobs/job.hpp"
#include "updates/manifest.hpp"

namespace {

using namespace test_updates;
namespace fs = std::filesystem;

// The one ticket the service double accepts; tests for a refused session send another string of
// the same length.
const std::string ticket(64, 'e');

// Makes a client for a test that needs a working one: settings that are refused throw and so end
// the test, instead of giving a result to check. The trust root defaults to the development CA,
// and a test can pass another.
net::ServiceClient client_for(const std::string& origin, const std::string& trust_root = dev_ca().pem()) {
  auto settings = dev_settings(origin);
  settings.trust_root = trust_root;
  auto made = net::ServiceClient::create(settings);
  if (!made) throw std::runtime_error("client");
  return *made;
}

// The error text, or nullptr for a value (so a wrong success fails the comparison cleanly).
template <typename T>
const char* error_of(const Result<T>& r) {
  // EXPECT_STREQ takes two null pointers as equal and a null against a text as different, so one
  // comparison covers both the expected success and the expected failure.
  return r ? nullptr : r.error();
}

TEST(ClientTrust, TrustRootMustBeOnePemCertificate) {
  const std::string ca = dev_ca().pem();
  // Nothing at all, text that is no PEM, a certificate cut in half, and two whole certificates in
  // a row: the last shows that a second root is refused too, not just unreadable input.
  const std::string roots[] = {"", "not a certificate", ca.substr(0, ca.size() / 2), ca + make_ca("second").pem()};
  for (const auto& root : roots) {
    auto settings = dev_settings();
    settings.trust_root = root;
    auto made = updates::client(settings);
    ASSERT_FALSE(made.has_value()) << root;
    EXPECT_STREQ(made.error(), texts::verification_failed);
  }
  // The same settings with exactly one certificate pass, so the refusals above come from the root
  // and not from another setting.
  auto settings = dev_settings();
  settings.trust_root = ca;
  EXPECT_TRUE(updates::client(settings).has_value());
}

// Answers every GET with the body "ok".
struct OkServer {
  // The route is registered before the start, so the server can answer from its first request on.
  explicit OkServer(const Credentials& creds) : server(creds) {
    server.routes().Get(".*", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    server.start();
  }
  HttpsServer server;
};

TEST(ClientTrust, OnlyTheTrustRootAndTheRightNameAreAccepted) {
  auto other_ca = make_ca("Other CA");
  auto dev = dev_ca();
  struct Case {
    const char* name;
    Credentials server_cert;
    std::string trust_root;
    const char* error;
  };
  // The chain and the name are checked separately: the second case has the right name under the
  // wrong CA, the third the right CA with a name other than 127.0.0.1. The fourth shows that trust
  // follows the given root and is not tied to the development CA. A failed handshake gives the
  // same text as a server that is not there.
  const Case cases[] = {
      {"dev CA, right name", make_server_cert(dev, "IP:127.0.0.1"), dev.pem(), nullptr},
      {"other CA", make_server_cert(other_ca, "IP:127.0.0.1"), dev.pem(), texts::update_unreachable},
      {"dev CA, other name", make_server_cert(dev, "DNS:elsewhere.test"), dev.pem(), texts::update_unreachable},
      {"other CA trusted instead", make_server_cert(other_ca, "IP:127.0.0.1"), other_ca.pem(), nullptr},
      {"dev server, other CA trusted", dev_server(), other_ca.pem(), texts::update_unreachable},
  };
  for (const auto& c : cases) {
    // The certificate is given when the server is constructed, so each case needs its own server,
    // and the client takes the origin of that one.
    OkServer ok(c.server_cert);
    auto client = client_for(ok.server.origin(), c.trust_root);
    auto got = updates::get(client, ok.server.origin() + "/x", ticket, 100);
    if (c.error) {
      EXPECT_STREQ(error_of(got), c.error) << c.name;
    } else {
      // The streamed got.error() is evaluated only when the assertion fails, that is when there is
      // an error to read.
      ASSERT_TRUE(got.has_value()) << c.name << ": " << got.error();
      EXPECT_EQ(*got, "ok");
    }
  }
}

TEST(ClientTrust, OtherSchemesFailWithoutConnecting) {
  // The port is really open, so an attempt to connect would succeed and stay visible as pending.
  // The error text alone could not tell a refused scheme from a failed connection.
  SilentListener listener;
  const std::string origins[] = {"http://127.0.0.1:" + std::to_string(listener.port()),
                                 "ftp://127.0.0.1:" + std::to_string(listener.port()),
                                 "127.0.0.1:" + std::to_string(listener.port())};
  for (const auto& origin : origins) {
    auto client = client_for(origin);
    EXPECT_STREQ(error_of(updates::fetch_manifest(client, ticket)), texts::update_unreachable) << origin;
    // The digest and size are placeholders: the download has to fail before there are any bytes to
    // compare with them.
    updates::Artifact artifact{std::string(64, 'a'), 10};
    auto [tx, rx] = channel::make<updates::Event>();
    auto got = updates::download(artifact, client, ticket, tx, "l");
    ASSERT_FALSE(got.has_value());
    EXPECT_STREQ(got.error(), texts::update_unreachable);
  }
  EXPECT_FALSE(listener.connection_pending());
}

TEST(ClientTrust, NothingListeningIsUnreachable) {
  int port;
  { SilentListener gone; port = gone.port(); }
  // The listener has gone out of scope by now, so the port was valid a moment ago but nothing
  // accepts connections on it.
  auto client = client_for("https://127.0.0.1:" + std::to_string(port));
  EXPECT_STREQ(error_of(updates::fetch_manifest(client, ticket)), texts::update_unreachable);
}

// The update service double: statuses on demand, a bearer check, a redirect target that counts.
class Service : public testing::Test {
 protected:
  void SetUp() override {
    auto& r = server.routes();
    // The status is taken from the path, so one route serves the whole table of cases. Only 302
    // carries a Location, and it points to the route that counts its hits.
    r.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      if (res.status == 302) res.set_header("Location", "/target");
      res.set_content("answer", "text/plain");
    });
    r.Get("/target", [this](const httplib::Request&, httplib::Response& res) {
      ++target_hits;
      res.set_content("target", "text/plain");
    });
    // A wrong ticket gets 401 here and 403 on the artifact route, so the tests cover both statuses
    // that mean an expired session.
    r.Get("/releases/macos-arm64.json", [this](const httplib::Request& req, httplib::Response& res) {
      if (req.get_header_value("Authorization") != "Bearer " + ticket) {
        res.status = 401;
        return;
      }
      res.set_content(manifest_body, "application/json");
    });
    r.Get(R"(/sized/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.matches[1]), 'm'), "application/json");
    });
    // Answers with the client's port as the server sees it, which tells one connection from
    // another.
    r.Get("/port", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::to_string(req.remote_port), "text/plain");
    });
    r.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("X-Test") + ":" + req.body, "text/plain");
    });
    // The pattern takes hex digits of either case and the body does not depend on the digest. A
    // test can therefore ask for a wrong or upper-case digest and still be sent the usual bytes.
    r.Get(R"(/releases/([0-9a-fA-F]{64})\.bin)", [this](const httplib::Request& req, httplib::Response& res) {
      // Counted before the ticket and the status are looked at, so refused requests count as well.
      ++downloads;
      if (req.get_header_value("Authorization") != "Bearer " + ticket) {
        res.status = 403;
        return;
      }
      if (artifact_status != 200) {
        res.status = artifact_status;
        return;
      }
      res.set_content(artifact_body, "application/octet-stream");
    });
    server.start();
  }
  // Each call makes a new client; a test about a shared connection has to keep one and copy it.
  net::ServiceClient client() { return client_for(server.origin()); }

  HttpsServer server;
  // The handlers run on the server's threads while the test reads the counters, hence the atomics.
  std::atomic<int> target_hits{0};
  std::atomic<int> downloads{0};
  std::string manifest_body = "{}";
  std::string artifact_body;
  int artifact_status = 200;
};

TEST_F(Service, StatusClassification) {
  const std::pair<int, const char*> cases[] = {
      {200, nullptr},
      {302, texts::release_unavailable},
      {304, texts::release_unavailable},
      {401, texts::session_expired_sign_in},
      {403, texts::session_expired_sign_in},
      {404, texts::release_unavailable},
      {429, texts::release_unavailable},
      {500, texts::release_unavailable},
      {503, texts::release_unavailable},
  };
  auto c = client();
  for (const auto& [status, error] : cases) {
    // The limit of 100 is far above the six bytes of "answer", so only the status decides the
    // result.
    auto got = updates::get(c, server.origin() + "/status/" + std::to_string(status), ticket, 100);
    EXPECT_STREQ(error_of(got), error) << status;
    if (!error) {
      EXPECT_EQ(*got, "answer");
    }
  }
  // A client that followed the 302 would have ended with a 200 and the body "target", and would
  // have raised this counter.
  EXPECT_EQ(target_hits, 0) << "the redirect was followed";
}

TEST_F(Service, ManifestFetchSendsTheBearerTicket) {
  manifest_body = signed_manifest(release_payload(3));
  auto got = updates::fetch_manifest(client(), ticket);
  ASSERT_TRUE(got.has_value()) << got.error();
  EXPECT_EQ(*got, manifest_body);
  EXPECT_EQ(updates::verify(*got, dev_settings())->revision, 3u);
  // The same manifest is still being served; only the ticket differs, so the 401 is what gives
  // this error.
  EXPECT_STREQ(error_of(updates::fetch_manifest(client(), std::string(64, 'f'))), texts::session_expired_sign_in);
}

TEST_F(Service, ManifestCapIsExactly8192Bytes) {
  auto c = client();
  // The two sizes pin the limit from both sides: 8192 bytes pass and 8193 fail, which holds for no
  // other value of manifest_limit. The body is no manifest, as get returns the bytes without
  // reading them.
  auto at_cap = updates::get(c, server.origin() + "/sized/8192", ticket, updates::manifest_limit);
  ASSERT_TRUE(at_cap.has_value());
  EXPECT_EQ(at_cap->size(), 8192u);
  auto over = updates::get(c, server.origin() + "/sized/8193", ticket, updates::manifest_limit);
  EXPECT_STREQ(error_of(over), texts::verification_failed);
  // The raw client stops after exactly cap + 1 bytes.
  net::Request request;
  request.url = server.origin() + "/sized/100000";
  // At this level going over the cap is reported as stopped; the text about verification seen
  // above belongs to updates::get.
  auto fetched = c.fetch(request, 8192);
  ASSERT_FALSE(fetched.has_value());
  EXPECT_EQ(fetched.error(), net::Failure::stopped);
}

TEST_F(Service, CopiesShareOneConnection) {
  auto first = client();
  net::ServiceClient copy = first;
  net::Request request;
  request.url = server.origin() + "/port";
  auto a = first.fetch(request, 100);
  auto b = copy.fetch(request, 100);
  ASSERT_TRUE(a && b);
  // Equal ports mean that the second request went over the connection the first one left open; a
  // second connection beside it would have a port of its own.
  EXPECT_EQ(a->body, b->body);
}

TEST_F(Service, PostSendsHeadersAndBody) {
  net::Request request;
  request.method = "POST";
  request.url = server.origin() + "/echo";
  request.headers = {{"X-Test", "yes"}, {"Content-Type", "application/json"}};
  request.body = R"({"code":"c"})";
  request.timeout = std::chrono::milliseconds(12'000);
  auto got = client().fetch(request, 1000);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->status, 200);
  // The echo joins the X-Test header and the body with a colon, so this one string proves that
  // both arrived.
  EXPECT_EQ(got->body, R"(yes:{"code":"c"})");
}

// The service with an empty folder and a 300,000-byte artifact whose digest and size match what
// the service sends. A test breaks one side at a time: the file on disk, the served status, the
// ticket or the record.
class Install : public Service {
 protected:
  void SetUp() override {
    // The base has to run as well, or there would be no routes and no running server.
    Service::SetUp();
    artifact_body.resize(300'000);
    // The bytes follow a pattern that wraps at 256: index 0 gives 7, index 1 gives 38, index 9
    // gives 286 - 256 = 30. The digest below is taken from the filled body, so the loop must come
    // first.
    for (std::size_t i = 0; i < artifact_body.size(); ++i) artifact_body[i] = static_cast<char>(i * 31 + 7);
    artifact = {crypto::sha256_hex(artifact_body), artifact_body.size()};
  }
  // Returns the whole file as it is; a file that cannot be opened reads as an empty string.
  std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  TempDir temp{"install"};
  // Initialised from temp, so it has to stay declared after it.
  const fs::path root = temp.path();
  updates::Artifact artifact;
};

TEST_F(Install, IntactFileIsReusedWithoutTraffic) {
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before install looks at it.
  std::ofstream(root / artifact.sha256, std::ios::binary) << artifact_body;
  auto [tx, rx] = channel::make<updates::Event>();
  auto path = updates::install(artifact, root, client(), ticket, tx);
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, root / artifact.sha256);
  EXPECT_EQ(downloads, 0);
  // Reusing a file reports no progress either: the channel is still empty.
  EXPECT_TRUE(std::holds_alternative<channel::Empty>(rx.try_recv()));
}

TEST_F(Install, ChangedFileIsDownloadedAgainAndReplaced) {
  std::string damaged = artifact_body;
  // One flipped bit leaves the size as it was, so only the digest can show that the file is
  // damaged.
  damaged[1000] ^= 1;
  std::ofstream(root / artifact.sha256, std::ios::binary) << damaged;
  auto [tx, rx] = channel::make<updates::Event>();
  auto path = updates::install(artifact, root, client(), ticket, tx);
  ASSERT_TRUE(path.has_value()) << path.error();
  EXPECT_EQ(downloads, 1);
  EXPECT_EQ(read(*path), artifact_body);
  struct stat st {};
  ASSERT_EQ(::stat(path->c_str(), &st), 0);
  // The mask 07777 takes in the set-id and sticky bits too, so the file must be readable, writable
  // and executable by its owner and carry nothing else.
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  float previous = 0;
  int events = 0;
  // The events wait in the channel until install has returned, so they can be drained here without
  // blocking. Each one must be a Progress, or std::get throws.
  for (auto got = rx.try_recv(); std::holds_alternative<updates::Event>(got); got = rx.try_recv()) {
    auto& progress = std::get<updates::Progress>(std::get<updates::Event>(got));
    EXPECT_STREQ(progress.label, texts::label_updating_launcher);
    EXPECT_GT(progress.fraction, previous);
    previous = progress.fraction;
    ++events;
  }
  EXPECT_EQ(previous, 1.0f);
  // 300,000 / 65,536 is about 4.6: four full steps, and a fifth event if the rest is reported
  // separately.
  EXPECT_GE(events, 4);  // about one per 64 KiB of 300,000 bytes
  EXPECT_LE(events, 5);
}

TEST_F(Install, FailuresLeaveTheFinalNameUntouched) {
  // The temp file is filled while the bytes arrive, so every failure must take it away again
  // and keep the old file as it was.
  std::string damaged = artifact_body;
  // The old file must not be intact, or install would reuse it and the failures below would never
  // be reached.
  damaged[10] ^= 1;
  const auto final_name = root / artifact.sha256;
  std::ofstream(final_name, std::ios::binary) << damaged;
  // Counting the folder's entries catches a temp file that was left behind under whatever name.
  auto only_the_old_file = [&] {
    EXPECT_EQ(read(final_name), damaged);
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
  };
  auto c = client();
  auto [tx, rx] = channel::make<updates::Event>();
  artifact_status = 500;
  EXPECT_STREQ(error_of(updates::install(artifact, root, c, ticket, tx)), texts::release_unavailable);
  only_the_old_file();
  artifact_status = 200;
  EXPECT_STREQ(error_of(updates::install(artifact, root, c, std::string(64, '0'), tx)), texts::session_expired_sign_in);
  only_the_old_file();
  // The server sends 300,000 bytes where the record says 300,001: a complete answer that is still
  // the wrong artifact.
  updates::Artifact wrong_size{artifact.sha256, artifact.size + 1};
  EXPECT_STREQ(error_of(updates::install(wrong_size, root, c, ticket, tx)), texts::verification_failed);
  only_the_old_file();
  // Here the size is right and the digest is not. Its final name does not exist before, and the
  // count of one entry shows that it was not created.
  updates::Artifact wrong_digest{crypto::sha256_hex(std::string_view("other")), artifact.size};
  EXPECT_FALSE(fs::exists(updates::artifact_path(wrong_digest, root)));
  EXPECT_STREQ(error_of(updates::install(wrong_digest, root, c, ticket, tx)), texts::verification_failed);
  only_the_old_file();
  // The folder itself is missing, and install reports that instead of creating it.
  EXPECT_STREQ(error_of(updates::install(artifact, root / "missing", c, ticket, tx)), texts::check_permissions);
}

TEST_F(Install, LeftOverTempIsNeitherUsedNorInTheWay) {
  const auto left_over = updates::temp_path(root / artifact.sha256);
  // Occupies the name temp_path gives before install runs; the last check shows that this file was
  // neither written to nor removed.
  std::ofstream(left_over) << "left over";
  auto [tx, rx] = channel::make<updates::Event>();
  auto installed = updates::install(artifact, root, client(), ticket, tx);
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(downloads, 1);
  EXPECT_TRUE(updates::intact(artifact, root / artifact.sha256));
  EXPECT_EQ(read(left_over), "left over");
}

TEST_F(Install, WriteErrorDuringTheDownloadIsNotASuccess) {
  // A file size limit below the artifact makes the writes into the temp fail part way.
  struct sigaction ignore {}, saved {};
  // By default SIGXFSZ ends the process; ignored, it lets the write fail with EFBIG, which install
  // can report.
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &saved), 0);
  rlimit limit{}, before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  // Copying the old limits keeps the hard limit, so the soft one can be raised again afterwards
  // without privileges.
  limit = before;
  limit.rlim_cur = 100'000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  auto [tx, rx] = channel::make<updates::Event>();
  auto got = updates::install(artifact, root, client(), ticket, tx);
  ::setrlimit(RLIMIT_FSIZE, &before);
  ::sigaction(SIGXFSZ, &saved, nullptr);
  // Checked once the limit and the signal handler are restored, since both apply to the whole test
  // process and not just to install.
  EXPECT_STREQ(error_of(got), texts::check_permissions);
  EXPECT_TRUE(fs::is_empty(root));
}

TEST_F(Install, UpperCaseDigestNeverMatches) {
  updates::Artifact upper = artifact;
  // The cast to unsigned char is needed because std::toupper is undefined for negative values
  // other than EOF.
  for (char& ch : upper.sha256) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  auto [tx, rx] = channel::make<updates::Event>();
  auto got = updates::download(upper, client(), ticket, tx, "l");
  // One request shows that the failure came after the download, from comparing the digests with
  // their case, and not from a refused name.
  EXPECT_EQ(downloads, 1);  // served the right bytes under the upper-case name
  ASSERT_FALSE(got.has_value());
  EXPECT_STREQ(got.error(), texts::verification_failed);
}

// Raw answers that httplib would not send.
std::string head(std::uint64_t length) {
  // Only the head, with a length chosen by the caller, so a test can promise more or fewer bytes
  // than it sends.
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

TEST(RawAnswers, OneByteTooManyStopsTheReadAtOnce) {
  const std::string body(200'000, 'x');
  const updates::Artifact artifact{crypto::sha256_hex(body), body.size()};
  // Set on the server's thread and polled by the test.
  std::atomic<bool> client_hung_up{false};
  hostile::Server server([&](hostile::Peer& c) {
    // The extra byte goes out, then the server keeps the connection open.
    if (c.send(head(body.size() + 1) + body + "x")) client_hung_up = c.wait_for_close(std::chrono::seconds(30));
  });
  auto [tx, rx] = channel::make<updates::Event>();
  auto got = updates::download(artifact, client_for(server.origin()), ticket, tx, "l");
  ASSERT_FALSE(got.has_value());
  EXPECT_STREQ(got.error(), texts::verification_failed);
  // The client hung up instead of waiting for more.
  for (int i = 0; i < 100 && !client_hung_up; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The test polls for about five seconds, well under the thirty the server keeps the connection
  // open, so a true value means the client closed first.
  EXPECT_TRUE(client_hung_up);
}

TEST(RawAnswers, ShortOrCutBodies) {
  const std::string body(100'000, 'y');
  const updates::Artifact artifact{crypto::sha256_hex(body), body.size()};
  struct Case {
    const char* name;
    std::string answer;
    const char* error;
  };
  // In the first case the head promises 99,999 bytes and they all come, so the transfer is
  // complete and only the check against the record fails. In the second, 50,000 of 100,000 come,
  // which is an interrupted transfer. Without a complete head there is no answer at all, so the
  // next two count as unreachable.
  const Case cases[] = {
      {"complete but one byte short", head(body.size() - 1) + body.substr(1), texts::verification_failed},
      {"cut after half", head(body.size()) + body.substr(0, body.size() / 2), texts::download_interrupted},
      {"cut in the head", "HTTP/1.1 200 OK\r\nContent-Le", texts::update_unreachable},
      {"closed before answering", "", texts::update_unreachable},
      {"whole", head(body.size()) + body, nullptr},
  };
  for (const auto& c : cases) {
    hostile::Server server([&](hostile::Peer& conn) { conn.send(c.answer); });
    auto [tx, rx] = channel::make<updates::Event>();
    auto got = updates::download(artifact, client_for(server.origin()), ticket, tx, "l");
    if (c.error) {
      ASSERT_FALSE(got.has_value()) << c.name;
      EXPECT_STREQ(got.error(), c.error) << c.name;
    } else {
      ASSERT_TRUE(got.has_value()) << c.name << ": " << got.error();
      EXPECT_EQ(got->size(), body.size());
    }
  }
}

// A download ends when it stalls, not after a total time; the manifest keeps its whole-call
// limit. Short limits here (a whole call of one second, a stall of two, so a busy machine's
// hiccup is no stall): a body that keeps coming for three seconds arrives whole, one that stops
// or creeps below the floor is cut, and so is a server that never answers.
TEST(RawAnswers, DownloadsEndWhenTheyStallNotAfterATotalTime) {
  using namespace std::chrono_literals;
  net::Limits limits;
  limits.whole_call = 1s;
  limits.stall_time = 2s;
  limits.stall_floor = 1'000;
  const std::string body(120 * 1024, 's');
  const updates::Artifact artifact{crypto::sha256_hex(body), body.size()};
  using Send = std::function<void(hostile::Peer&)>;
  // 122,880 bytes in pieces of 4,096 make 30 pauses of 100 ms, about three seconds: past the whole
  // call of one second, yet far above the floor of 1,000. The loop ends early once a pause or a
  // send reports that the client has gone.
  const Send steady = [&](hostile::Peer& conn) {  // 40 KiB a second
    bool going = conn.send(head(body.size()));
    for (std::size_t at = 0; going && at < body.size(); at += 4096) {
      going = conn.pause(100ms) && conn.send(body.substr(at, 4096));
    }
  };
  struct Case {
    const char* name;
    Send send;
    // Chooses the call: true goes through updates::get with its whole-call limit, false through
    // updates::download with the stall rule.
    bool manifest;
    const char* error;
  };
  const Case cases[] = {
      {"steady, for longer than the whole-call limit", steady, false, nullptr},
      {"steady, the manifest", steady, true, texts::download_interrupted},
      {"stopped half way",
       [&](hostile::Peer& conn) {
         if (conn.send(head(body.size()) + body.substr(0, body.size() / 2))) conn.wait_for_close(30s);
       },
       false, texts::download_interrupted},
      {"ten bytes a second",
       [&](hostile::Peer& conn) {
         bool going = conn.send(head(body.size()));
         // At this pace the body would take over three hours, so the loop really ends when the
         // client hangs up and going turns false.
         for (std::size_t at = 0; going && at < body.size(); ++at) {
           going = conn.pause(100ms) && conn.send(body.substr(at, 1));
         }
       },
       false, texts::download_interrupted},
      {"no answer", [](hostile::Peer& conn) { conn.wait_for_close(30s); }, false, texts::update_unreachable},
  };
  for (const auto& c : cases) {
    hostile::Server server(c.send);
    auto settings = dev_settings(server.origin());
    settings.trust_root = dev_ca().pem();
    // Created directly, since client_for has no way to pass the short limits.
    auto client = net::ServiceClient::create(settings, limits);
    ASSERT_TRUE(client);
    auto [tx, rx] = channel::make<updates::Event>();
    const char* error = nullptr;
    if (c.manifest) {
      // The cap equals the body's size, so the manifest case can only fail on time and not on
      // length.
      auto got = updates::get(*client, server.origin() + "/releases/macos-arm64.json", ticket, body.size());
      error = got ? nullptr : got.error();
    } else {
      auto got = updates::download(artifact, *client, ticket, tx, "l");
      error = got ? nullptr : got.error();
      if (got) {
        EXPECT_EQ(got->size(), body.size()) << c.name;
      }
    }
    if (c.error) {
      EXPECT_STREQ(error, c.error) << c.name;
    } else {
      // The error is streamed only if this check fails, and then it is not null.
      EXPECT_EQ(error, nullptr) << c.name << ": " << error;
    }
  }
}

// The delta update's head and index come as the packs do: a slow but steady line brings them
// whatever the whole-call limit (here one second against a three-second body).
TEST(RawAnswers, TheIndexHeadAndIndexEndWhenTheyStallNotAfterATotalTime) {
  using namespace std::chrono_literals;
  net::Limits limits;
  limits.whole_call = 1s;
  limits.stall_time = 2s;
  limits.stall_floor = 1'000;
  const std::string body(120 * 1024, 'i');
  const updates::Artifact artifact{crypto::sha256_hex(body), body.size()};
  // The same body answers every request, so one artifact record can stand for both the head and
  // the index.
  hostile::Server server([&](hostile::Peer& conn) {  // 40 KiB a second
    bool going = conn.send(head(body.size()));
    for (std::size_t at = 0; going && at < body.size(); at += 4096) going = conn.pause(100ms) && conn.send(body.substr(at, 4096));
  });
  auto settings = dev_settings(server.origin());
  settings.trust_root = dev_ca().pem();
  auto client = net::ServiceClient::create(settings, limits);
  ASSERT_TRUE(client);
  auto [tx, rx] = channel::make<updates::Event>();
  // The last argument is twice the body's size because the same artifact is fetched twice below.
  updates::delta::Fetcher fetcher(*client, ticket, tx, body.size() * 2);
  auto head_bytes = fetcher.bytes(artifact, updates::delta::Error::bad_index);
  EXPECT_TRUE(head_bytes) << "the head, in memory";
  TempDir root;
  const updates::delta::FetchedStore store(root.path());
  // The store is opened before the fetcher writes into it.
  ASSERT_TRUE(store.open());
  EXPECT_TRUE(fetcher.store(artifact, store, updates::delta::Error::bad_index)) << "the index, into the store";
  // Looks the index up by digest and size, so a transfer that merely ended without an error would
  // not be enough.
  EXPECT_TRUE(store.verified(artifact.sha256, artifact.size));
}

TEST(RawAnswers, StallsEndAtTheRequestTimeLimit) {
  struct Case {
    const char* name;
    std::string sent_before_stall;
    net::Failure failure;
  };
  // The stall comes before any answer in the first case and after 10 of 1,000 promised bytes in
  // the second. The failure tells them apart: no_response while there is no status yet, read_error
  // once the body has begun.
  const Case cases[] = {
      {"before the status line", "", net::Failure::no_response},
      {"inside the body", head(1000) + std::string(10, 'z'), net::Failure::read_error},
  };
  for (const auto& c : cases) {
    hostile::Server server([&](hostile::Peer& conn) {
      conn.send(c.sent_before_stall);
      conn.wait_for_close(std::chrono::seconds(30));
    });
    net::Request request;
    request.url = server.origin() + "/releases/macos-arm64.json";
    // Half a second against the server's thirty, so it is the client that ends the call.
    request.timeout = std::chrono::milliseconds(500);
    long status = 0;
    // The first callback records the status and, through the comma operator, returns true to go
    // on; the second accepts whatever bytes come.
    net::BodySink sink{[&](long s) { return status = s, true; }, [](auto) { return true; }};
    auto got = client_for(server.origin()).perform(request, sink);
    ASSERT_FALSE(got.has_value()) << c.name;
    EXPECT_EQ(got.error(), c.failure) << c.name;
    // A status still at 0 means the first callback never ran; in the body case it has already seen
    // the 200 although the call fails.
    EXPECT_EQ(status, c.failure == net::Failure::read_error ? 200 : 0) << c.name;
  }
}

}  // namespace
