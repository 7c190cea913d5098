/*
 * Provides the loopback TLS peers for tests: certificates issued on the spot or read from PEM
 * files, a server that hands each connection to a callback after its handshake, and a listener
 * that never accepts. The server runs on one thread and takes one connection at a time. Its waits
 * are polls of 50 ms, so that it soon notices `stopping_`. Failed setup steps that go through
 * check throw.
 */
#include "loopback.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "dev_paths.hpp"

namespace test_updates {

namespace {

std::shared_ptr<EVP_PKEY> own(EVP_PKEY* k) { return {k, EVP_PKEY_free}; }
std::shared_ptr<X509> own(X509* c) { return {c, X509_free}; }

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

std::shared_ptr<EVP_PKEY> p256_key() { return own(EVP_EC_gen("P-256")); }

// The context names issuer and subject for extensions that refer to them. X509_add_ext stores a
// copy, so the extension is freed here.
void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// Without an issuer the certificate is self-signed: its own name stands as issuer and its own key
// signs.
Credentials issue(const std::string& cn, const Credentials* issuer, bool ca, const std::string& san) {
  Credentials out{p256_key(), own(X509_new())};
  X509* cert = out.cert.get();
  // The field counts from zero, so 2 means X.509 version 3, which extensions require.
  X509_set_version(cert, 2);
  static std::atomic<long> serial{1000};
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
  // Valid from an hour ago, which tolerates small clock differences, until a day from now.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_set_pubkey(cert, out.key.get());
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
  X509* issuer_cert = issuer ? issuer->cert.get() : cert;
  X509_set_issuer_name(cert, X509_get_subject_name(issuer_cert));
  if (ca) {
    add_extension(cert, issuer_cert, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert, issuer_cert, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    add_extension(cert, issuer_cert, NID_basic_constraints, "CA:FALSE");
    add_extension(cert, issuer_cert, NID_ext_key_usage, "serverAuth");
    add_extension(cert, issuer_cert, NID_subject_alt_name, san.c_str());
  }
  EVP_PKEY* signer = issuer ? issuer->key.get() : out.key.get();
  // Signed last, because the signature covers all the fields set above.
  check(X509_sign(cert, signer, EVP_sha256()) > 0, "sign");
  return out;
}

// The key path may be null; the credentials then hold a certificate and no key.
Credentials read_pem(const char* cert_path, const char* key_path) {
  FILE* f = std::fopen(cert_path, "r");
  check(f != nullptr, cert_path);
  X509* cert = PEM_read_X509(f, nullptr, nullptr, nullptr);
  std::fclose(f);
  EVP_PKEY* key = nullptr;
  if (key_path) {
    f = std::fopen(key_path, "r");
    check(f != nullptr, key_path);
    key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
    std::fclose(f);
  }
  check(cert != nullptr && (key != nullptr || !key_path), "read PEM");
  return {key ? own(key) : nullptr, own(cert)};
}

// The port is left at 0, so the system picks a free one; getsockname then tells which.
int loopback_listener(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  check(fd >= 0, "socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  check(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0, "bind");
  check(::listen(fd, 16) == 0, "listen");
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

// Gives the certificate only, never the key. `data` points into the BIO's memory, so it is copied
// before the BIO is freed.
std::string Credentials::pem() const {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert.get());
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  std::string out(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  return out;
}

Credentials make_ca(const std::string& name) { return issue(name, nullptr, true, ""); }

Credentials make_server_cert(const Credentials& issuer, const std::string& san) {
  return issue("test server", &issuer, false, san);
}

Credentials dev_ca() { return read_pem(dev::ca_pem, (std::string(dev::keys_dir) + "/ca.key").c_str()); }
Credentials dev_server() { return read_pem(dev::server_pem, dev::server_key); }

// Reads byte by byte so that nothing after the blank line is taken from the connection. Gives an
// empty string if the peer goes away first.
std::string TlsConnection::read_request() {
  std::string head;
  char c;
  while (head.find("\r\n\r\n") == std::string::npos) {
    int n = SSL_read(ssl_, &c, 1);
    if (n <= 0) return {};
    head.push_back(c);
  }
  return head;
}

bool TlsConnection::write(std::string_view bytes) {
  while (!bytes.empty()) {
    int n = SSL_write(ssl_, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)));
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Discards whatever the peer still sends. True once a read fails; false when the time runs out or
// the server is stopping.
bool TlsConnection::wait_for_peer_close(int seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int fd = SSL_get_fd(ssl_);
  while (!stopping_ && std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char buffer[256];
    int n = SSL_read(ssl_, buffer, sizeof buffer);
    if (n <= 0) return true;
  }
  return false;
}

RawTlsServer::RawTlsServer(Respond respond) : respond_(std::move(respond)) {
  auto creds = dev_server();
  ctx_ = SSL_CTX_new(TLS_server_method());
  check(ctx_ && SSL_CTX_use_certificate(ctx_, creds.cert.get()) == 1 &&
            SSL_CTX_use_PrivateKey(ctx_, creds.key.get()) == 1,
        "SSL_CTX");
  // Listening starts before the thread does, so clients can connect as soon as the constructor
  // returns.
  listener_ = loopback_listener(port_);
  thread_ = std::thread([this] { serve(); });
}

RawTlsServer::~RawTlsServer() {
  stopping_ = true;
  // Joined before the listener and context are released, since serve uses both.
  thread_.join();
  ::close(listener_);
  SSL_CTX_free(ctx_);
}

void RawTlsServer::serve() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) continue;
    // Counted before the handshake, so connections whose handshake fails count too.
    ++connections_;
    SSL* ssl = SSL_new(ctx_);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
      TlsConnection connection(ssl, stopping_);
      respond_(connection);
      SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    ::close(fd);
  }
}

// Never accepts: the kernel completes the TCP connection, and the client then waits for an answer
// that doesn't come.
SilentListener::SilentListener() { fd_ = loopback_listener(port_); }
SilentListener::~SilentListener() { ::close(fd_); }

bool SilentListener::connection_pending() const {
  pollfd p{fd_, POLLIN, 0};
  // Waits up to 200 ms. The connection stays in the queue, so asking again gives the same answer.
  return ::poll(&p, 1, 200) > 0;
}

}  // namespace test_updates
