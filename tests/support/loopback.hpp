#pragma once
// Loopback servers for the client tests: an httplib HTTPS server, a bare TCP listener, and
// certificates made on the spot (a server that misbehaves at will is hostile_server.hpp).
#include <openssl/x509.h>

#include <httplib.h>

#include "support/loopback_https.hpp"

#include <memory>
#include <string>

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
