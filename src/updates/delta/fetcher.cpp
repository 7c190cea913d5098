#include "updates/delta/fetcher.hpp"

#include <algorithm>
#include <optional>

#include "platform/crypto.hpp"
#include "texts.hpp"
#include "updates/atomic_write.hpp"
#include "updates/client.hpp"
#include "jobs/job.hpp"

namespace updates::delta {
namespace {

constexpr std::uint64_t progress_step = 65'536;
// On a slow line 64 KiB can take half a minute; the bar moves at least this often meanwhile.
constexpr std::chrono::milliseconds progress_every{250};

std::string url_of(const net::ServiceClient& client, const std::string& sha256) {
  return client.service_origin() + "/releases/" + sha256 + ".bin";
}

// GET of one byte range: only a 206 with exactly those bytes will do.
Result<void> get_range(const net::ServiceClient& client, const std::string& url, const std::string& ticket,
                       std::uint64_t first, std::uint64_t length, const ChunkReader& reader) {
  std::uint64_t received = 0;
  auto read = get(
      client, url, ticket,
      [&](std::span<const std::uint8_t> chunk) -> Result<void> {
        received += chunk.size();
        if (received > length) return fail(texts::verification_failed);
        return reader(chunk);
      },
      true, ByteRange{first, length});  // a run ends when it stalls, as whole downloads do
  TRY(read);
  if (received != length) return fail(texts::verification_failed);
  return {};
}

}  // namespace

std::vector<Run> plan_runs(const std::vector<Block>& blocks, std::vector<std::uint32_t> wanted) {
  std::sort(wanted.begin(), wanted.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::pair(blocks[a].pack, blocks[a].offset) < std::pair(blocks[b].pack, blocks[b].offset);
  });
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  std::vector<Run> runs;
  for (std::uint32_t n : wanted) {
    const Block& b = blocks[n];
    if (!runs.empty()) {
      Run& last = runs.back();
      const std::uint64_t end = last.first + last.length;
      // Blocks of an index never overlap in a sound pack, but one that does still gets its bytes.
      if (last.pack == b.pack && b.offset >= end && b.offset - end <= merge_gap &&
          b.offset + b.length - last.first <= run_limit) {
        last.length = b.offset + b.length - last.first;
        last.blocks.push_back(n);
        continue;
      }
    }
    runs.push_back(Run{b.pack, b.offset, b.length, {n}});
  }
  return runs;
}

Fetcher::Fetcher(const net::ServiceClient& client, const std::string& ticket, const Events& events, std::uint64_t total,
                 const char* label)
    : client_(client),
      ticket_(ticket),
      events_(events),
      label_(label ? label : texts::label_downloading_quillmere),
      total_(std::max<std::uint64_t>(total, 1)),
      rate_(total_) {}

void Fetcher::tell(std::chrono::steady_clock::time_point now) {
  last_ = done_;
  told_ = now;
  float fraction = static_cast<float>(std::min(1.0, static_cast<double>(done_) / static_cast<double>(total_)));
  rate_.update(done_, now);
  events_.send(Progress{label_, fraction, rate_.bytes_per_second(), rate_.seconds_left()});
}

void Fetcher::count(std::uint64_t n) {
  std::lock_guard lock(mutex_);
  done_ += n;
  const auto now = std::chrono::steady_clock::now();
  if (done_ - last_ >= progress_step || done_ >= total_ || now - told_ >= progress_every) tell(now);
}

void Fetcher::tick() {
  std::lock_guard lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  if (now - told_ >= progress_every) tell(now);
}

void Fetcher::expect(std::uint64_t more) {
  std::lock_guard lock(mutex_);
  total_ += more;
  rate_.set_total(total_);
}

Result<std::vector<std::uint8_t>> Fetcher::bytes(const Artifact& artifact) {
  std::vector<std::uint8_t> out;
  const auto start = std::chrono::steady_clock::now();
  std::optional<std::chrono::steady_clock::time_point> first;
  TRY(get(client_, url_of(client_, artifact.sha256), ticket_, [&](std::span<const std::uint8_t> chunk) -> Result<void> {
    if (!first) first = std::chrono::steady_clock::now();
    if (out.size() + chunk.size() > artifact.size) return fail(texts::verification_failed);
    out.insert(out.end(), chunk.begin(), chunk.end());
    count(chunk.size());
    return {};
  }));
  if (out.size() != artifact.size || crypto::sha256_hex(out) != artifact.sha256) return fail(texts::verification_failed);
  const auto end = std::chrono::steady_clock::now();
  using Seconds = std::chrono::duration<double>;
  std::lock_guard lock(mutex_);
  line_.add({Seconds(first.value_or(end) - start).count(), Seconds(end - start).count(), out.size()});
  return out;
}

Result<void> Fetcher::store(const Artifact& artifact, const FetchedStore& into) {
  auto pending = PendingFile::create(into.path(artifact.sha256));
  if (!pending) return fail(texts::check_permissions);
  crypto::Sha256 digest;
  std::uint64_t received = 0;
  bool disk_failed = false;
  TRY(get(client_, url_of(client_, artifact.sha256), ticket_, [&](std::span<const std::uint8_t> chunk) -> Result<void> {
    received += chunk.size();
    if (received > artifact.size) return fail(texts::verification_failed);
    digest.update(chunk);
    if (!pending->write(chunk)) {
      disk_failed = true;
      return fail(texts::check_permissions);
    }
    count(chunk.size());
    return {};
  }, true));  // a patch can be large: it ends when it stalls
  if (disk_failed) return fail(texts::check_permissions);
  if (received != artifact.size || digest.hex() != artifact.sha256) return fail(texts::verification_failed);
  if (!pending->commit(false)) return fail(texts::check_permissions);
  return {};
}

Result<void> Fetcher::run(const Run& run, const quillmere::delta::BundleIndex& index, const FetchedStore& into) {
  std::size_t next = 0;           // the block being received
  std::uint64_t at = run.first;   // pack offset of the next byte
  std::vector<std::uint8_t> block;
  const std::string url = url_of(client_, index.packs[run.pack].sha256);
  return get_range(client_, url, ticket_, run.first, run.length, [&](std::span<const std::uint8_t> chunk) -> Result<void> {
    count(chunk.size());
    while (!chunk.empty() && next < run.blocks.size()) {
      const Block& b = index.blocks[run.blocks[next]];
      if (at < b.offset) {  // the gap before it
        auto skip = static_cast<std::size_t>(std::min<std::uint64_t>(b.offset - at, chunk.size()));
        chunk = chunk.subspan(skip);
        at += skip;
        continue;
      }
      auto take = static_cast<std::size_t>(std::min<std::uint64_t>(b.offset + b.length - at, chunk.size()));
      block.insert(block.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(take));
      chunk = chunk.subspan(take);
      at += take;
      if (block.size() == b.length) {
        if (crypto::sha256_hex(block) != b.sha256) return fail(texts::verification_failed);
        if (!into.has(b.sha256, b.length))
          TRY(into.put(b.sha256, block));
        block.clear();
        ++next;
      }
    }
    return {};
  });
}

}  // namespace updates::delta
