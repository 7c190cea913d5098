#pragma once
// The receiving side of an artifact download, apart from the network so that its size cap,
// progress steps and digest check can be driven chunk by chunk.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/crypto.hpp"
#include "platform/result.hpp"
#include "updates/artifact.hpp"

namespace updates {

class ArtifactIntake {
 public:
  // Reserves the whole declared size once, so the bytes are never moved while they arrive.
  ArtifactIntake(const Artifact& artifact, const Events& events, const char* label);

  // Appends one chunk and hashes it; "Release verification failed." as soon as more than `size`
  // bytes arrived. Sends Progress when the total reaches `size` or grew by 65,536 bytes.
  Result<void> take(std::span<const std::uint8_t> chunk);

  // At the end of the stream: the bytes when exactly `size` arrived and the digest text matches.
  Result<std::vector<std::uint8_t>> finish();

 private:
  const Artifact& artifact_;
  const Events& events_;
  const char* label_;
  std::vector<std::uint8_t> bytes_;
  crypto::Sha256 digest_;
  std::uint64_t last_ = 0;
};

}  // namespace updates
