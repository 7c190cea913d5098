/*
 * Produces signed release manifests and matching client settings for tests. A payload is
 * serialised once, signed with the development private key, and wrapped as a string beside its
 * signature; dev_settings derives the public key from that same private key, so the two agree.
 * Each signing or key lookup reads the PEM file afresh.
 */
#include "support/signing.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "dev_paths.hpp"

namespace test_updates {

namespace {

// Never returns null: a file that cannot be opened or parsed throws. The caller must free the key.
EVP_PKEY* load_key(const std::string& key_path) {
  FILE* f = std::fopen(key_path.c_str(), "r");
  if (!f) throw std::runtime_error("cannot open " + key_path);
  EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
  std::fclose(f);
  if (!key) throw std::runtime_error("cannot read " + key_path);
  return key;
}

// A file that cannot be opened gives an empty string, not an exception.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

std::string sign(const std::string& message, const std::string& key_path) {
  EVP_PKEY* key = load_key(key_path);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  std::string signature(64, '\0');
  std::size_t length = signature.size();
  // No digest is named because Ed25519 hashes internally, and it must be signed in one call
  // instead of piecewise. `length` goes in as the buffer size and comes back as the signature
  // size, which is 64.
  bool ok = EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
            EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length,
                           reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(key);
  if (!ok || length != 64) throw std::runtime_error("signing failed");
  return signature;
}

std::array<std::uint8_t, 32> public_key(const std::string& key_path) {
  EVP_PKEY* key = load_key(key_path);
  std::array<std::uint8_t, 32> out{};
  std::size_t length = out.size();
  EVP_PKEY_get_raw_public_key(key, out.data(), &length);
  EVP_PKEY_free(key);
  return out;
}

std::string envelope(const std::string& payload, const std::string& signature) {
  nlohmann::ordered_json doc;
  doc["payload"] = payload;
  doc["signature"] = nlohmann::ordered_json::array();
  // Going through unsigned char keeps the numbers in 0 to 255; a byte 0xFF becomes 255, where a
  // signed char would give -1.
  for (unsigned char c : signature) doc["signature"].push_back(static_cast<int>(c));
  return doc.dump();
}

nlohmann::ordered_json release_payload(std::uint64_t revision, std::uint64_t launcher_build) {
  // Each digest is one hex letter repeated 64 times, and letter and size differ per artifact, so a
  // test can tell which entry was used.
  auto artifact = [](char fill, std::uint64_t size) {
    return nlohmann::ordered_json{{"sha256", std::string(64, fill)}, {"size", size}};
  };
  return {{"version", "1.4.2"},
          {"platform", "macos-arm64"},
          {"revision", revision},
          {"launcher_build", launcher_build},
          {"game", artifact('a', 1000)},
          {"launcher", artifact('b', 2000)},
          {"mac_bundle", artifact('c', 3000)},
          {"mac_executable", artifact('d', 4000)},
          {"mac_game", {{"bundle", artifact('e', 5000)}, {"executable", artifact('f', 6000)}}}};
}

std::string signed_manifest(const nlohmann::ordered_json& payload) {
  // The same text is signed and embedded; serialising twice would risk signing bytes other than
  // those sent. Later changes to `payload` need a new signature.
  std::string text = payload.dump();
  return envelope(text, sign(text, dev::release_private));
}

Settings dev_settings(const std::string& origin) {
  Settings s;
  s.service_origin = origin;
  s.signin_origin = origin;
  // The trust root is the PEM text itself, not its path.
  s.trust_root = file_text(dev::ca_pem);
  s.release_key = public_key(dev::release_private);
  return s;
}

}  // namespace test_updates
