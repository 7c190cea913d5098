/*
 * Builds throwaway certificates with OpenSSL, loads the development ones from PEM files, and opens
 * a loopback socket that is never accepted on. The CA and server certificates share one issuing
 * routine, which differs by whether an issuer is given and whether the result is a CA. Keys and
 * certificates pass into shared pointers with OpenSSL's free functions, so copies of Credentials
 * share the same objects. Failed checks throw std::runtime_error.
 */
#include "support/loopback.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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

// `value` uses OpenSSL's configuration syntax, such as "critical,CA:TRUE". X509_add_ext stores a
// copy at the end of the list (-1), so the local extension is freed here.
void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A null `issuer` makes the certificate self-signed: it then serves as its own issuer and signs
// with its own key. `san` is used only when `ca` is false.
Credentials issue(const std::string& cn, const Credentials* issuer, bool ca, const std::string& san) {
  Credentials out{p256_key(), own(X509_new())};
  X509* cert = out.cert.get();
  // X.509 versions count from zero, so 2 means v3, which extensions require.
  X509_set_version(cert, 2);
  // Shared by all calls and atomic, so certificates from one process get different serials even
  // when made on several threads.
  static std::atomic<long> serial{1000};
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
  // Valid from an hour ago until a day from now; the backdating tolerates small clock differences.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_set_pubkey(cert, out.key.get());
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
  // For a self-signed certificate the issuer name is read back from its own subject, so the
  // subject must be set before this.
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
  // Signing comes last because the signature covers all the fields and extensions set above.
  check(X509_sign(cert, signer, EVP_sha256()) > 0, "sign");
  return out;
}

// A null `key_path` loads the certificate alone and leaves `key` empty; otherwise both must parse
// or this throws.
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

int loopback_listener(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  check(fd >= 0, "socket");
  // The port stays 0, so the kernel picks a free one at bind; getsockname then reads it back for
  // the caller, who also owns the returned descriptor.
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

std::string Credentials::pem() const {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert.get());
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  // The data still belongs to the BIO, so it is copied out before BIO_free.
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

SilentListener::SilentListener() { fd_ = loopback_listener(port_); }
SilentListener::~SilentListener() { ::close(fd_); }

// A listening socket polls readable once a connection waits in its queue. The wait is at most 200
// ms, and since nothing accepts the connection, asking again does not use it up.
bool SilentListener::connection_pending() const {
  pollfd p{fd_, POLLIN, 0};
  return ::poll(&p, 1, 200) > 0;
}

}  // namespace test_updates
