/*
 * Loads, makes and stores Ed25519 keys through OpenSSL and signs with them. A private key, whether
 * read or generated, passes through from_private and becomes a SigningKey of raw bytes; sign and
 * write_key_pair rebuild the OpenSSL key from its seed alone. Key and Bio release their OpenSSL
 * objects on every return path. Failures come back as one of the fixed messages below, without
 * OpenSSL's own detail.
 */
#include "service/signing_key.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "platform/crypto.hpp"

namespace service {
namespace {

constexpr const char* unreadable_key = "The key file cannot be read as an Ed25519 PEM key.";
constexpr const char* no_key = "No Ed25519 key could be made.";
constexpr const char* key_exists = "A key file of that name already exists.";
constexpr const char* unusable_key = "The signing key cannot be used.";
constexpr const char* unwritable_key = "The key file cannot be written.";

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

// Encrypted keys are not supported: never prompt for a pass phrase.
int no_passphrase(char*, int, int, void*) { return 0; }

// Null stands both for a file that cannot be opened and for one that does not parse as the wanted
// kind; callers check for it together with the key type.
Key read_key(const std::filesystem::path& pem, bool private_part) {
  Bio bio(BIO_new_file(pem.c_str(), "r"), BIO_free);
  if (!bio) return Key(nullptr, EVP_PKEY_free);
  EVP_PKEY* key = private_part ? PEM_read_bio_PrivateKey(bio.get(), nullptr, no_passphrase, nullptr)
                               : PEM_read_bio_PUBKEY(bio.get(), nullptr, no_passphrase, nullptr);
  return Key(key, EVP_PKEY_free);
}

// Borrows the key and accepts null. The type is tested because a PEM file may hold another kind of
// key, and each length goes in as the buffer size and comes back as the bytes written.
Result<SigningKey, std::string> from_private(EVP_PKEY* key) {
  SigningKey out;
  std::size_t seed_len = out.seed.size(), pub_len = out.public_key.size();
  if (!key || EVP_PKEY_get_id(key) != EVP_PKEY_ED25519 ||
      EVP_PKEY_get_raw_private_key(key, out.seed.data(), &seed_len) != 1 || seed_len != 32 ||
      EVP_PKEY_get_raw_public_key(key, out.public_key.data(), &pub_len) != 1 || pub_len != 32)
    return fail(unreadable_key);
  return out;
}

// Passing no cipher writes the private key unencrypted. An empty string means failure.
std::string pem_text(EVP_PKEY* key, bool private_part) {
  Bio bio(BIO_new(BIO_s_mem()), BIO_free);
  if (!bio) return {};
  int ok = private_part ? PEM_write_bio_PKCS8PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr)
                        : PEM_write_bio_PUBKEY(bio.get(), key);
  if (ok != 1) return {};
  // The memory BIO only lends its buffer and frees it with bio, so the text is copied out.
  char* data = nullptr;
  long len = BIO_get_mem_data(bio.get(), &data);
  return len > 0 ? std::string(data, static_cast<std::size_t>(len)) : std::string();
}

Result<void, std::string> create_file(const std::filesystem::path& path, const std::string& text, mode_t mode) {
  // O_EXCL makes the existence check and the creation one step, and it also refuses a symbolic
  // link at that path. The umask may narrow mode further.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return fail(errno == EEXIST ? key_exists : unwritable_key);
  // A short write counts as a failure, and fsync brings disk errors to light before success is
  // reported.
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  // close stands first so that the descriptor is closed even when writing has failed.
  ok = ::close(fd) == 0 && ok;
  if (!ok) return fail(unwritable_key);
  return {};
}

}  // namespace

Result<SigningKey, std::string> load_signing_key(const std::filesystem::path& pem) {
  Key key = read_key(pem, true);
  return from_private(key.get());
}

Result<PublicKey, std::string> load_public_key(const std::filesystem::path& pem) {
  // A private key file already yields the public half. If that load fails for whatever reason, the
  // file is opened again and read as a public key.
  if (auto signing = load_signing_key(pem)) return signing->public_key;
  Key key = read_key(pem, false);
  PublicKey out{};
  std::size_t len = out.size();
  if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519 ||
      EVP_PKEY_get_raw_public_key(key.get(), out.data(), &len) != 1 || len != 32)
    return fail(unreadable_key);
  return out;
}

Result<SigningKey, std::string> generate_signing_key() {
  Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free);
  if (!key) return fail(no_key);
  return from_private(key.get());
}

Result<Signature, std::string> sign(const SigningKey& key, std::span<const std::uint8_t> message) {
  Signature signature{};
  Key pkey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, key.seed.data(), key.seed.size()), EVP_PKEY_free);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  std::size_t len = signature.size();
  // No digest is named because Ed25519 does its own hashing and takes the whole message in one
  // call. The null tests come first, so OpenSSL is not handed a missing key or context.
  bool ok = pkey && ctx && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, pkey.get()) == 1 &&
            EVP_DigestSign(ctx, signature.data(), &len, message.data(), message.size()) == 1 && len == 64;
  // Freeing a null context does nothing, so this runs before the outcome is looked at.
  EVP_MD_CTX_free(ctx);
  if (!ok) return fail(unusable_key);
  return signature;
}

Result<void, std::string> write_key_pair(const SigningKey& key, const std::filesystem::path& folder,
                                         const std::string& name) {
  Key pkey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, key.seed.data(), key.seed.size()), EVP_PKEY_free);
  if (!pkey) return fail(no_key);
  std::string private_pem = pem_text(pkey.get(), true);
  std::string public_pem = pem_text(pkey.get(), false);
  if (private_pem.empty() || public_pem.empty()) return fail(unwritable_key);
  // All three names are checked before the first write, so a leftover .pub does not result in a
  // new .key without its partners. create_file still refuses a file that appears after this check.
  for (const char* suffix : {".key", ".pub", ".pub.hex"})
    if (std::filesystem::exists(folder / (name + suffix))) return fail(key_exists);
  if (auto r = create_file(folder / (name + ".key"), private_pem, 0600); !r) return r;
  if (auto r = create_file(folder / (name + ".pub"), public_pem, 0644); !r) return r;
  return create_file(folder / (name + ".pub.hex"), crypto::hex(key.public_key) + "\n", 0644);
}

}  // namespace service
