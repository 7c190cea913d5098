#pragma once
// What `mac_game.index` names: a small head that points to the bundle index and to patches that
// turn the index of an earlier release into it. A launcher that keeps the index of its installed
// release fetches a patch of a few kilobytes instead of the whole index, and to learn that its
// bundle is still current it fetches only the head.
//
//   {"format":1,"index":{"sha256":"…","size":N},    the zstd index (bundle_index.hpp)
//    "text":{"sha256":"…","size":N},                 its JSON text
//    "patches":[{"base":"sha256 of an earlier index's text","sha256":"…","size":N}, …]}
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"
#include "quillmere/delta/bundle_index.hpp"

namespace quillmere::delta {

inline constexpr std::uint64_t head_limit = 64u << 10;

struct IndexHead {
  ArtifactRecord index;
  ArtifactRecord text;
  std::vector<Patch> patches;  // base: the text digest of an earlier index
  bool operator==(const IndexHead&) const = default;
};

std::string head_text(const IndexHead& head);

// The head when it is well formed: lower-case digests, the index and its text within their
// limits, at most eight patches; otherwise not_a_head.
Result<IndexHead, IndexError> read_head(std::string_view text);

}  // namespace quillmere::delta
