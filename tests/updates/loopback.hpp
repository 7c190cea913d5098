#pragma once
// Loopback servers for the client tests: an httplib HTTPS server, a raw TLS server that can
// misbehave at will, a bare TCP listener, and certificates made on the spot.
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <httplib.h>

#include "support/loopback_https.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace test_updates {

// A key and certificate made in memory; freed with the value.
struct Credentials {
  std::shared_ptr<EVP_PKEY> key;
  std::shared_ptr<X509> cert;
  std::string pem() const;  // the certificate as PEM text
};

// A self-signed ECDSA P-256 CA.
Credentials make_ca(const std::string& name);
// A server certificate for `san` ("IP:127.0.0.1", "DNS:elsewhere.test") issued by `issuer`.
Credentials make_server_cert(const Credentials& issuer, const std::string& san);
// The development CA and server certificate of this build tree.
Credentials dev_ca();
Credentials dev_server();

// The shared loopback HTTPS server, with these credentials.
class HttpsServer : public test_support::LoopbackHttps {
 public:
  explicit HttpsServer(const Credentials& server = dev_server())
      : LoopbackHttps(server.cert.get(), server.key.get()) {}
};

// One accepted TLS connection of a RawTlsServer.
class TlsConnection {
 public:
  explicit TlsConnection(SSL* ssl, const std::atomic<bool>& stopping) : ssl_(ssl), stopping_(stopping) {}
  // The request head, up to and including the blank line; empty if the peer went away.
  std::string read_request();
  bool write(std::string_view bytes);
  // Waits until the peer closes the connection or the server stops, at most `seconds`; true
  // when the peer closed it first.
  bool wait_for_peer_close(int seconds);

 private:
  SSL* ssl_;
  const std::atomic<bool>& stopping_;
};

// A TLS server with the development certificate that answers each connection with `respond`,
// one connection at a time.
class RawTlsServer {
 public:
  using Respond = std::function<void(TlsConnection&)>;
  explicit RawTlsServer(Respond respond);
  ~RawTlsServer();
  int port() const { return port_; }
  std::string origin() const { return "https://127.0.0.1:" + std::to_string(port_); }
  int connections() const { return connections_; }

 private:
  void serve();
  Respond respond_;
  SSL_CTX* ctx_ = nullptr;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

// A listening TCP socket that never accepts: tells whether anyone tried to connect.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  int port() const { return port_; }
  bool connection_pending() const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace test_updates
