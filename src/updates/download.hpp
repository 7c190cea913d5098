#pragma once
// The receiving side of an artifact download, apart from the network so that its size cap,
// progress steps and digest check can be driven chunk by chunk.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/crypto.hpp"
#include "platform/result.hpp"
#include "updates/artifact.hpp"
#include "updates/transfer_rate.hpp"
#include "updates/atomic_write.hpp"

namespace updates {

// The bytes are hashed (and copied into `copy`, when given) on a thread of their own as they
// arrive, so the digest and the disk keep pace with the network instead of following it.
class ArtifactIntake {
 public:
  // Reserves the whole declared size once, so the bytes are never moved while they arrive and
  // the hashing thread can read the received part in place.
  ArtifactIntake(const Artifact& artifact, const Events& events, const char* label, PendingFile* copy = nullptr);
  ~ArtifactIntake();
  ArtifactIntake(const ArtifactIntake&) = delete;
  ArtifactIntake& operator=(const ArtifactIntake&) = delete;

  // Appends one chunk; texts::verification_failed as soon as more than `size` bytes
  // arrived. Sends Progress when the total reaches `size` or grew by 65,536 bytes.
  Result<void> take(std::span<const std::uint8_t> chunk);

  // At the end of the stream: the bytes when exactly `size` arrived and the digest text matches.
  Result<std::vector<std::uint8_t>> finish();

  // After finish: the first error writing into `copy`, if any.
  std::error_code copy_error() const { return copy_error_; }

 private:
  void follow();  // the hashing thread
  void stop_following(bool abandon);

  const Artifact& artifact_;
  const Events& events_;
  const char* label_;
  std::vector<std::uint8_t> bytes_;
  std::uint64_t last_ = 0;
  TransferRate rate_;

  // Shared with the hashing thread. It reads bytes_ below `published_` only; those bytes are
  // not written again.
  const std::uint8_t* base_;
  std::mutex mutex_;
  std::condition_variable published_grew_;
  std::uint64_t published_ = 0;
  bool ended_ = false;
  bool abandoned_ = false;

  // The hashing thread's own until it is joined.
  crypto::Sha256 digest_;
  PendingFile* copy_;
  std::error_code copy_error_;

  std::thread follower_;
};

}  // namespace updates
