// What a connection may hold of the service: a client that sends its request head slowly is cut
// off at the deadline for the whole head (each of its reads well within the read timeout), and
// frees its worker; a download that takes longer than the deadline is never cut, nor a kept
// connection that sends its next request within the keep-alive time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "dev_paths.hpp"
#include "service/publish.hpp"
#include "support/service_fixture.hpp"

namespace {

using namespace std::chrono_literals;

// A TLS connection to the service, trusting the development CA.
class Connection {
 public:
  // `receive_buffer` bytes of socket buffer, when given: a reader that holds little back.
  explicit Connection(int port, int receive_buffer = 0) {
    context_ = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(context_, dev::ca_pem, nullptr);
    SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receive_buffer) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
    ssl_ = SSL_new(context_);
    SSL_set_fd(ssl_, fd_);
    connected_ = SSL_connect(ssl_) == 1;
  }
  ~Connection() {
    if (ssl_) SSL_free(ssl_);
    if (fd_ >= 0) ::close(fd_);
    SSL_CTX_free(context_);
  }
  bool connected() const { return connected_; }
  bool send(const std::string& text) {
    return connected_ && SSL_write(ssl_, text.data(), static_cast<int>(text.size())) == static_cast<int>(text.size());
  }
  // Up to `n` bytes; 0 once the service has closed the connection.
  std::string receive(std::size_t n) {
    std::string buffer(n, '\0');
    const int got = SSL_read(ssl_, buffer.data(), static_cast<int>(n));
    buffer.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return buffer;
  }
  // One whole answer with a Content-Length; `pause` after every 64 KiB, as a slow line.
  std::string answer(std::chrono::milliseconds pause = 0ms) {
    std::string text;
    std::size_t end = std::string::npos, length = 0, paused_at = 0;
    while (true) {
      if (end == std::string::npos && (end = text.find("\r\n\r\n")) != std::string::npos) {
        const auto at = text.find("Content-Length: ");
        length = at < end ? std::stoull(text.substr(at + 16)) : 0;
      }
      if (end != std::string::npos && text.size() >= end + 4 + length) return text;
      std::string part = receive(1 << 16);
      if (part.empty()) return text;
      text += part;
      if (text.size() - paused_at >= (64 << 10)) {
        std::this_thread::sleep_for(pause);
        paused_at = text.size();
      }
    }
  }

 private:
  SSL_CTX* context_ = nullptr;
  SSL* ssl_ = nullptr;
  int fd_ = -1;
  bool connected_ = false;
};

TEST(ServiceConnections, AHeadSentALineAtATimeIsCutAtTheDeadlineAndFreesItsWorker) {
  DataFolder data;
  Service service(data.root, {"--workers", "2", "--head-deadline", "2", "--keep-alive", "1"});
  // Both workers held by clients that send one header line every half second, for up to 15 s.
  std::vector<std::thread> slow;
  std::vector<int> lines_sent(2, 0);
  std::vector<std::string> answered(2);
  for (int i = 0; i < 2; ++i)
    slow.emplace_back([&, i] {
      Connection c(service.port());
      if (!c.send("GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\n")) return;
      while (lines_sent[i] < 30 && c.send("X-Slow-" + std::to_string(lines_sent[i]) + ": 1\r\n")) {
        ++lines_sent[i];
        std::this_thread::sleep_for(500ms);
      }
      answered[i] = c.receive(1024);
    });
  std::this_thread::sleep_for(500ms);
  // A third client is answered once the deadline has freed a worker.
  EXPECT_EQ(https(service.url("/status")).status, 200);
  for (auto& t : slow) t.join();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(lines_sent[i], 30) << "the service kept reading the head";
    EXPECT_EQ(answered[i], "") << "no answer to a head that never ended";
  }
}

TEST(ServiceConnections, ADownloadLongerThanTheDeadlineIsNotCut) {
  DataFolder data;
  std::mt19937_64 random(7);
  std::string big(32 << 20, '\0');
  for (auto& c : big) c = static_cast<char>(random());
  write_text(data.dir / "big.bin", big);
  const auto stored = service::store_artifact(data.root, data.dir / "big.bin");
  ASSERT_TRUE(stored);
  Service service(data.root, {"--head-deadline", "1", "--keep-alive", "1"});
  const std::string ticket = ticket_for(service);

  Connection c(service.port(), 64 << 10);
  ASSERT_TRUE(c.connected());
  ASSERT_TRUE(c.send("GET /releases/" + stored->sha256 + ".bin HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                     ticket + "\r\n\r\n"));
  // About 6 MiB/s: some seconds, longer than the deadline and the keep-alive time together.
  const auto started = std::chrono::steady_clock::now();
  std::string answer = c.answer(10ms);
  ASSERT_GT(std::chrono::steady_clock::now() - started, 3s) << "the download was not slow enough to tell";
  ASSERT_TRUE(answer.starts_with("HTTP/1.1 200"));
  EXPECT_TRUE(answer.substr(answer.find("\r\n\r\n") + 4) == big);
}

TEST(ServiceConnections, AKeptConnectionServesTheNextRequestAndIsCutWhenIdleTooLong) {
  DataFolder data;
  Service service(data.root, {"--head-deadline", "1", "--keep-alive", "2"});
  Connection c(service.port());
  ASSERT_TRUE(c.connected());
  const std::string request = "GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(c.send(request));
    EXPECT_TRUE(c.answer().starts_with("HTTP/1.1 200"));
    std::this_thread::sleep_for(1200ms);  // past the head deadline, within the keep-alive time
  }
  // Idle past both: closed, whatever is sent then.
  std::this_thread::sleep_for(3s);
  c.send(request);
  EXPECT_EQ(c.answer(), "");
}

}  // namespace
