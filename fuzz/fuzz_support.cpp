/*
 * Turns failed checks into aborts and gives the fuzz targets test keys, signatures, a scratch
 * folder and separate link and UTF-8 checks. Signing and both raw key readers share one cache of
 * parsed keys, filled on first use. A set-up step that fails there aborts through the same check,
 * while the link and UTF-8 functions return false and leave the verdict to the caller. Neither the
 * cache nor the scratch folder is locked, so calls must stay on one thread.
 */
#include "fuzz_support.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace fuzz {

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// The map owns each key, so callers must not free the pointer; a path is read from disk once.
EVP_PKEY* load_key(const char* path) {
  static std::map<std::string, Key> keys;
  auto found = keys.find(path);
  if (found != keys.end()) return found->second.get();
  FILE* f = std::fopen(path, "r");
  require(f != nullptr, "development key file readable");
  EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
  std::fclose(f);
  require(key != nullptr, "development key parses");
  keys.emplace(path, Key(key, EVP_PKEY_free));
  return key;
}

}  // namespace

std::string sign(std::string_view message, const char* key_path) {
  EVP_PKEY* key = load_key(key_path);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  std::string signature(64, '\0');
  std::size_t length = signature.size();
  // Ed25519 does its own hashing, so no digest is named and the whole message goes through the
  // one-shot call; `length` carries the buffer size in and the signature size out.
  bool ok = ctx && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
            EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length,
                           reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
  EVP_MD_CTX_free(ctx);
  require(ok && length == 64, "signing with the development key");
  return signature;
}

std::array<std::uint8_t, 32> private_seed(const char* key_path) {
  std::array<std::uint8_t, 32> seed{};
  std::size_t length = seed.size();
  require(EVP_PKEY_get_raw_private_key(load_key(key_path), seed.data(), &length) == 1 && length == 32, "raw seed");
  return seed;
}

std::array<std::uint8_t, 32> public_key(const char* key_path) {
  std::array<std::uint8_t, 32> key{};
  std::size_t length = key.size();
  require(EVP_PKEY_get_raw_public_key(load_key(key_path), key.data(), &length) == 1 && length == 32, "raw key");
  return key;
}

namespace {

const std::filesystem::path& scratch_root() {
  static const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("quillmere-fuzz-" + std::to_string(::getpid()));
  return root;
}

void remove_scratch() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch_root(), ignored);
}

}  // namespace

const std::filesystem::path& fresh_scratch() {
  // Removed when the fuzzer ends normally; a crash leaves the last input's files for a look.
  static const bool registered = std::atexit(remove_scratch) == 0;
  (void)registered;
  std::error_code ec;
  std::filesystem::remove_all(scratch_root(), ec);
  std::filesystem::create_directories(scratch_root(), ec);
  require(!ec, "scratch folder can be made");
  return scratch_root();
}

bool link_ends_inside(const std::filesystem::path& root, const std::filesystem::path& link) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target = fs::read_symlink(link, ec);
  if (ec) return false;
  // Only the parent is resolved here, since canonical fails on a link whose target is missing.
  fs::path from = fs::canonical(link.parent_path(), ec);
  if (ec) return false;
  fs::path resolved = fs::weakly_canonical(target.is_absolute() ? target : from / target, ec);
  if (ec) return false;
  // Compared part by part: with root /s/stage, a target resolving to /s/stage2 stops at the last
  // part and fails, though it shares the leading text.
  auto [stop, rest] = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
  return stop == root.end();
}

bool links_end_inside(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path root = fs::canonical(folder, ec);
  if (ec) return false;
  // Linked folders are not entered, so a link cycle cannot trap the walk.
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_symlink(ec) && !link_ends_inside(root, it->path())) return false;
  }
  return !ec;
}

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    // Zero marks a byte that cannot lead a sequence: 0x80 to 0xC1, and 0xF5 up.
    std::size_t n = b < 0x80 ? 1 : (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3 : (b >= 0xF0 && b <= 0xF4) ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    auto b1 = static_cast<unsigned char>(n > 1 ? s[i + 1] : 0);
    // The second byte alone rules out overlong forms, surrogates (ED A0 80 would be U+D800) and
    // values above U+10FFFF.
    if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 >= 0xA0) || (b == 0xF0 && b1 < 0x90) || (b == 0xF4 && b1 >= 0x90))
      return false;
    i += n;
  }
  return true;
}

}  // namespace fuzz
