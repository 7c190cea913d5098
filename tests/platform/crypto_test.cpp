/*
 * Checks the crypto wrappers against published test vectors: Ed25519 verification, SHA-256,
 * unpadded base64url and hex, with hex helpers turning the vectors into bytes. For signatures the
 * rejections matter as much as the matches, so each vector is also tried with a changed message,
 * key, signature and signature length. Random bytes have no expected value, so those checks look
 * for repeated or unfilled output.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/crypto.hpp"

namespace {

// Reads two digits per byte, so "af82" gives 0xaf, 0x82. An empty string gives no bytes, and an
// odd last digit is ignored.
std::vector<std::uint8_t> from_hex(std::string_view hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

// The input may hold at most 64 digits, since the copy doesn't check the array's size; a shorter
// one leaves zeros at the end.
std::array<std::uint8_t, 32> key_of(std::string_view hex) {
  std::array<std::uint8_t, 32> key{};
  auto bytes = from_hex(hex);
  std::copy(bytes.begin(), bytes.end(), key.begin());
  return key;
}

struct Vector {
  const char* public_key;
  const char* message;
  const char* signature;
};

// RFC 8032, section 7.1: TEST 1, 2, 3 and TEST SHA(abc).
const Vector kRfc8032[] = {
    {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
    {"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
    {"fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a"},
    {"ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f",
     "dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b58909351fc9ac90b3ecfdfbc7c66431e0303dca179c138ac17ad9bef1177331a704"},
};

TEST(Ed25519, Rfc8032VectorsVerifyAndAnyChangeFails) {
  for (const auto& v : kRfc8032) {
    auto key = key_of(v.public_key);
    auto message = from_hex(v.message);
    auto signature = from_hex(v.signature);
    SCOPED_TRACE(v.public_key);
    EXPECT_TRUE(crypto::ed25519_verify(key, message, signature));

    auto longer = message;
    longer.push_back(0);
    EXPECT_FALSE(crypto::ed25519_verify(key, longer, signature));
    // An Ed25519 signature is a 32-byte point R followed by a 32-byte scalar S. These are the
    // first and last bytes of both halves, so a verifier that skipped either half would be caught.
    for (std::size_t at : {0u, 31u, 32u, 63u}) {
      auto flipped = signature;
      flipped[at] ^= 1;
      EXPECT_FALSE(crypto::ed25519_verify(key, message, flipped)) << "byte " << at;
    }
    auto other_key = key;
    other_key[0] ^= 1;
    EXPECT_FALSE(crypto::ed25519_verify(other_key, message, signature));

    auto short_sig = signature;
    short_sig.pop_back();
    EXPECT_FALSE(crypto::ed25519_verify(key, message, short_sig));
    auto long_sig = signature;
    long_sig.push_back(0);
    EXPECT_FALSE(crypto::ed25519_verify(key, message, long_sig));
    EXPECT_FALSE(crypto::ed25519_verify(key, message, {}));
  }
}

TEST(Ed25519, NonCanonicalScalarFails) {
  // S + L verifies under the group law but is not the canonical encoding RFC 8032 demands.
  const auto order = from_hex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
  const auto& v = kRfc8032[0];
  auto signature = from_hex(v.signature);
  unsigned carry = 0;
  for (std::size_t i = 0; i < 32; ++i) {
    // Adds the group order to S byte by byte, lowest byte first, as both are little-endian. The
    // first step is 0x5f + 0xed = 0x14c: 0x4c is stored and 1 is carried.
    unsigned sum = signature[32 + i] + order[i] + carry;
    signature[32 + i] = static_cast<std::uint8_t>(sum);
    carry = sum >> 8;
  }
  // A carry out of the top byte would mean the sum was cut off, and the rejection below would then
  // say nothing about a scalar that is too large.
  ASSERT_EQ(carry, 0u);
  EXPECT_FALSE(crypto::ed25519_verify(key_of(v.public_key), {}, signature));
}

TEST(Sha256, KnownDigestsOneShotAndIncremental) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [input, digest] : cases) {
    EXPECT_EQ(crypto::sha256_hex(input), digest);
    EXPECT_EQ(crypto::hex(crypto::sha256(crypto::bytes_of(input))), digest);
    crypto::Sha256 incremental;
    auto bytes = crypto::bytes_of(input);
    // 4093 is not a multiple of SHA-256's 64-byte block, so the pieces of the long input straddle
    // block boundaries. A million bytes take 244 full pieces and one of 1308; the empty input
    // makes no update at all.
    for (std::size_t at = 0; at < bytes.size(); at += 4093) incremental.update(bytes.subspan(at, std::min<std::size_t>(4093, bytes.size() - at)));
    EXPECT_EQ(incremental.hex(), digest);
  }
}

TEST(Base64url, Rfc4648VectorsWithUrlAlphabetAndNoPadding) {
  // The bytes 0xfb 0xff split into the six-bit values 62, 63 and 60, which become "-_8" where
  // plain base64 has "+/8=". The zero bytes need an explicit length, because a C string would end
  // at the first of them.
  const std::pair<std::string, const char*> cases[] = {
      {"", ""},         {"f", "Zg"},          {"fo", "Zm8"},       {"foo", "Zm9v"},
      {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"},
      {"\xfb\xff", "-_8"}, {"\xff\xff\xfe", "___-"}, {std::string("\0\0\0", 3), "AAAA"},
  };
  for (const auto& [input, encoded] : cases) EXPECT_EQ(crypto::base64url(crypto::bytes_of(input)), encoded);
}

TEST(RandomBytes, FillsTheWholeBuffer) {
  std::array<std::uint8_t, 32> a{}, b{};
  ASSERT_TRUE(crypto::random_bytes(a));
  ASSERT_TRUE(crypto::random_bytes(b));
  // Two honest 32-byte draws match with a chance of 2^−256, so a match points to a generator that
  // repeats itself or leaves the buffer as it was.
  EXPECT_NE(a, b);
  EXPECT_NE(a, decltype(a){});
  // The tail too: a short fill would leave the last bytes zero in both draws.
  std::array<std::uint8_t, 64> c{};
  ASSERT_TRUE(crypto::random_bytes(c));
  EXPECT_NE(std::vector<std::uint8_t>(c.begin() + 48, c.end()), std::vector<std::uint8_t>(16, 0));
}

TEST(Hex, LowerCase) {
  // 0x00 and 0x0f check that small bytes keep their leading zero, two digits per byte.
  const std::uint8_t bytes[] = {0x00, 0x0f, 0xa5, 0xff};
  EXPECT_EQ(crypto::hex(bytes), "000fa5ff");
}

}  // namespace
