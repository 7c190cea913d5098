#include "updates/download.hpp"

#include "texts.hpp"
#include "updates/job.hpp"

namespace updates {

namespace {
constexpr std::uint64_t progress_step = 65'536;
}

ArtifactIntake::ArtifactIntake(const Artifact& artifact, const Events& events, const char* label)
    : artifact_(artifact), events_(events), label_(label) {
  // A verified release never names more than 128 MiB; anything larger is refused on arrival.
  bytes_.reserve(static_cast<std::size_t>(std::min(artifact.size, artifact_limit)));
}

Result<void> ArtifactIntake::take(std::span<const std::uint8_t> chunk) {
  if (chunk.empty()) return {};
  std::uint64_t total = bytes_.size() + chunk.size();
  if (total > artifact_.size || total > artifact_limit) return fail(texts::verification_failed);
  bytes_.insert(bytes_.end(), chunk.begin(), chunk.end());
  digest_.update(chunk);
  if (total == artifact_.size || total - last_ >= progress_step) {
    float fraction = static_cast<float>(static_cast<double>(total) / static_cast<double>(artifact_.size));
    events_.send(Progress{label_, fraction});  // a closed window does not stop the download
    last_ = total;
  }
  return {};
}

Result<std::vector<std::uint8_t>> ArtifactIntake::finish() {
  if (bytes_.size() != artifact_.size) return fail(texts::verification_failed);
  if (digest_.hex() != artifact_.sha256) return fail(texts::verification_failed);
  return std::move(bytes_);
}

}  // namespace updates
