/*
 * Packs images into one icns byte stream in the order given, adding up the sizes first because the
 * total stands ahead of the data.
 */
#include "icns.hpp"

namespace artgen {

namespace {

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Lengths are big-endian.
  out.push_back(std::uint8_t(v >> 24));
  out.push_back(std::uint8_t(v >> 16));
  out.push_back(std::uint8_t(v >> 8));
  out.push_back(std::uint8_t(v));
}

}  // namespace

std::vector<std::uint8_t> make_icns(const std::vector<IcnsEntry>& entries) {
  std::uint32_t total = 8;
  // Each length counts its own 8-byte header: a single entry with 100 bytes of data is stored as
  // 108, and the file as 116.
  for (const IcnsEntry& e : entries) total += 8 + std::uint32_t(e.data.size());
  std::vector<std::uint8_t> out;
  out.reserve(total);
  for (char ch : {'i', 'c', 'n', 's'}) out.push_back(std::uint8_t(ch));
  put_u32(out, total);
  for (const IcnsEntry& e : entries) {
    for (char ch : e.type) out.push_back(std::uint8_t(ch));
    put_u32(out, 8 + std::uint32_t(e.data.size()));
    out.insert(out.end(), e.data.begin(), e.data.end());
  }
  return out;
}

}  // namespace artgen
