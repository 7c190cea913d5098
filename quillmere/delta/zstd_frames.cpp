/*
 * Wraps zstd for plain frames and for patches, which are frames compressed with an earlier file as
 * prefix. Each call makes its own context where it needs one, so calls share no state. A failed
 * compression gives an empty vector, a failed decode nullopt or false. make_patch and apply_patch
 * belong together: both need the same base bytes and use the same window cap.
 */
#include "quillmere/delta/zstd_frames.hpp"

#include <zstd.h>

#include <algorithm>
#include <memory>

namespace quillmere::delta {
namespace {

struct FreeC {
  void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};
struct FreeD {
  void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

// The window must reach back over the whole base from the end of the target.
int window_log_for(std::size_t reach) {
  // The smallest power of two that covers reach, from 2^10 up to 2^30: a reach of 100,000 gives
  // 17, as 2^16 is 65,536 and 2^17 is 131,072.
  int log = 10;
  while (log < 30 && (std::size_t{1} << log) < reach) ++log;
  return log;
}

// Patches never need more than this: a base and a target each within the artifact limit.
constexpr int patch_window_log_max = 29;

}  // namespace

std::vector<std::uint8_t> compress(std::span<const std::uint8_t> bytes, int level) {
  std::vector<std::uint8_t> out(ZSTD_compressBound(bytes.size()));
  std::size_t n = ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), level);
  // Even empty input compresses to a frame with a header, so an empty result means failure.
  out.resize(ZSTD_isError(n) ? 0 : n);
  return out;
}

std::optional<std::vector<std::uint8_t>> decompress_exact(std::span<const std::uint8_t> frames, std::size_t size) {
  std::vector<std::uint8_t> out(size);
  std::unique_ptr<ZSTD_DCtx, FreeD> d(ZSTD_createDCtx());
  if (!d) return std::nullopt;
  std::size_t n = ZSTD_decompressDCtx(d.get(), out.data(), out.size(), frames.data(), frames.size());
  // Content that is too long is already a zstd error, but content that is too short is not, hence
  // the comparison.
  if (ZSTD_isError(n) || n != size) return std::nullopt;
  return out;
}

std::optional<std::vector<std::uint8_t>> decompress_bounded(std::span<const std::uint8_t> frames, std::size_t limit) {
  std::unique_ptr<ZSTD_DCtx, FreeD> d(ZSTD_createDCtx());
  if (!d) return std::nullopt;
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> piece(ZSTD_DStreamOutSize());
  ZSTD_inBuffer in{frames.data(), frames.size(), 0};
  // Starts nonzero so that empty input enters the loop once, makes no progress and is refused.
  std::size_t last = 1;
  while (in.pos < in.size || last != 0) {
    ZSTD_outBuffer o{piece.data(), piece.size(), 0};
    std::size_t before = in.pos;
    last = ZSTD_decompressStream(d.get(), &o, &in);
    if (ZSTD_isError(last)) return std::nullopt;
    // Tested before appending, so out never grows past the limit however far a small frame
    // expands.
    if (out.size() + o.pos > limit) return std::nullopt;
    out.insert(out.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(o.pos));
    if (in.pos == before && o.pos == 0) return std::nullopt;  // a frame cut short
  }
  return out;
}

std::vector<std::uint8_t> make_patch(std::span<const std::uint8_t> base, std::span<const std::uint8_t> target,
                                     int level) {
  std::unique_ptr<ZSTD_CCtx, FreeC> c(ZSTD_createCCtx());
  const int window = std::min(window_log_for(base.size() + target.size()), patch_window_log_max);
  ZSTD_CCtx_setParameter(c.get(), ZSTD_c_compressionLevel, level);
  ZSTD_CCtx_setParameter(c.get(), ZSTD_c_windowLog, window);
  ZSTD_CCtx_setParameter(c.get(), ZSTD_c_enableLongDistanceMatching, 1);
  ZSTD_CCtx_setParameter(c.get(), ZSTD_c_checksumFlag, 0);
  // zstd keeps a reference to the prefix, not a copy, and uses it for the next frame only, so base
  // must stay alive until ZSTD_compress2 returns.
  ZSTD_CCtx_refPrefix(c.get(), base.data(), base.size());
  std::vector<std::uint8_t> out(ZSTD_compressBound(target.size()));
  std::size_t n = ZSTD_compress2(c.get(), out.data(), out.size(), target.data(), target.size());
  out.resize(ZSTD_isError(n) ? 0 : n);
  return out;
}

bool apply_patch(std::span<const std::uint8_t> base, std::span<const std::uint8_t> patch, std::span<std::uint8_t> out) {
  std::unique_ptr<ZSTD_DCtx, FreeD> d(ZSTD_createDCtx());
  if (!d) return false;
  ZSTD_DCtx_setParameter(d.get(), ZSTD_d_windowLogMax, patch_window_log_max);
  // Matches are stored as distances back into the prefix, so this must be the base given to
  // make_patch.
  if (ZSTD_isError(ZSTD_DCtx_refPrefix(d.get(), base.data(), base.size()))) return false;
  // One call straight into the output: no window buffer of the decoder's own.
  std::size_t n = ZSTD_decompressDCtx(d.get(), out.data(), out.size(), patch.data(), patch.size());
  return !ZSTD_isError(n) && n == out.size();
}

}  // namespace quillmere::delta
