#pragma once
// The zstd forms of the delta extension: whole frames (the index, runs of chunks in a pack) and
// patches (a frame whose window starts with the previous file, as `zstd --patch-from`).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quillmere::delta {

std::vector<std::uint8_t> compress(std::span<const std::uint8_t> bytes, int level);

// The content of one or more frames when it is exactly `size` bytes (a frame that says or
// yields anything else is refused); nothing for anything that does not decode.
std::optional<std::vector<std::uint8_t>> decompress_exact(std::span<const std::uint8_t> frames, std::size_t size);

// The content of the frames when it holds at most `limit` bytes.
std::optional<std::vector<std::uint8_t>> decompress_bounded(std::span<const std::uint8_t> frames, std::size_t limit);

// A patch that turns `base` into `target`.
std::vector<std::uint8_t> make_patch(std::span<const std::uint8_t> base, std::span<const std::uint8_t> target,
                                     int level);

// Applies a patch into `out`, which must be exactly as long as its result; false when the
// patch does not decode against this base to exactly that many bytes.
bool apply_patch(std::span<const std::uint8_t> base, std::span<const std::uint8_t> patch, std::span<std::uint8_t> out);

}  // namespace quillmere::delta
