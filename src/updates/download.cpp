#include "updates/download.hpp"

#include "platform/os/pages.hpp"
#include "texts.hpp"
#include "jobs/job.hpp"

namespace updates {

namespace {
constexpr std::uint64_t progress_step = 65'536;
// The hashing thread is woken once per this many bytes, not once per network read.
constexpr std::uint64_t hand_over_step = 1 << 20;
}  // namespace

ArtifactIntake::ArtifactIntake(const Artifact& artifact, const Events& events, const char* label, PendingFile* copy)
    : artifact_(artifact), events_(events), label_(label), rate_(artifact.size), copy_(copy) {
  // A verified release never names more than 128 MiB; anything larger is refused on arrival.
  bytes_.reserve(static_cast<std::size_t>(std::min(artifact.size, artifact_limit)));
  base_ = bytes_.data();
  // A fresh buffer is faulted in page by page as the bytes arrive; with 4 KiB pages that costs
  // about as much as hashing them. Large pages make the faults 512 times fewer.
  os::prefer_large_pages(base_, bytes_.capacity());
  follower_ = std::thread([this] { follow(); });
}

ArtifactIntake::~ArtifactIntake() { stop_following(true); }

void ArtifactIntake::stop_following(bool abandon) {
  if (!follower_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    published_ = bytes_.size();
    ended_ = true;
    abandoned_ = abandon;
  }
  published_grew_.notify_one();
  follower_.join();
}

void ArtifactIntake::follow() {
  std::uint64_t done = 0;
  for (;;) {
    std::uint64_t until;
    {
      std::unique_lock lock(mutex_);
      published_grew_.wait(lock, [&] { return published_ > done || ended_; });
      if (abandoned_) return;
      until = published_;
    }
    if (until == done) return;  // ended and everything is hashed
    std::span<const std::uint8_t> piece(base_ + done, static_cast<std::size_t>(until - done));
    digest_.update(piece);
    if (copy_ && !copy_error_)
      if (auto written = copy_->write(piece); !written) copy_error_ = written.error();
    done = until;
  }
}

Result<void> ArtifactIntake::take(std::span<const std::uint8_t> chunk) {
  if (chunk.empty()) return {};
  std::uint64_t before = bytes_.size();
  std::uint64_t total = before + chunk.size();
  if (total > artifact_.size || total > artifact_limit) return fail(texts::verification_failed);
  bytes_.insert(bytes_.end(), chunk.begin(), chunk.end());
  if (total / hand_over_step != before / hand_over_step) {
    {
      std::lock_guard lock(mutex_);
      published_ = total;
    }
    published_grew_.notify_one();
  }
  if (total == artifact_.size || total - last_ >= progress_step) {
    float fraction = static_cast<float>(static_cast<double>(total) / static_cast<double>(artifact_.size));
    rate_.update(total);
    // A closed window does not stop the download.
    events_.send(Progress{label_, fraction, rate_.bytes_per_second(), rate_.seconds_left()});
    last_ = total;
  }
  return {};
}

Result<std::vector<std::uint8_t>> ArtifactIntake::finish() {
  if (bytes_.size() != artifact_.size) return fail(texts::verification_failed);  // nothing left to hash
  stop_following(false);
  if (digest_.hex() != artifact_.sha256) return fail(texts::verification_failed);
  return std::move(bytes_);
}

}  // namespace updates
