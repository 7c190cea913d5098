#pragma once
// Content-defined chunks: cut points chosen by the bytes themselves (a gear rolling hash with
// normalised chunking), so an insertion moves only the cuts near it and the chunks after it
// are found again at their new offsets. The release tool and the launcher must cut alike.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quillmere::delta {

// Measured on real release pairs as the best trade of reuse against index size.
inline constexpr std::size_t chunk_min = 4 << 10;
inline constexpr std::size_t chunk_average = 16 << 10;
inline constexpr std::size_t chunk_max = 64 << 10;

// The length of the first chunk of `bytes` (all of it when shorter than the minimum).
std::size_t first_cut(std::span<const std::uint8_t> bytes);

// The lengths of all chunks of `bytes`, in order; they add up to its size.
std::vector<std::uint32_t> chunk_lengths(std::span<const std::uint8_t> bytes);

// How the index names a chunk: the first 128 bits of its SHA-256, in 32 hex digits. Enough to
// find a chunk again; what is built from chunks is checked against its file's whole digest, and
// fetched bytes against their block's, so the shorter name costs no safety and halves the
// index's largest part.
inline constexpr std::size_t chunk_id_digits = 32;
std::string chunk_id(std::span<const std::uint8_t> chunk);

}  // namespace quillmere::delta
