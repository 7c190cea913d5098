#include "updates/delta/fetcher.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/ascii.hpp"
#include "platform/crypto.hpp"
#include "platform/os/write_all.hpp"
#include "texts.hpp"
#include "jobs/job.hpp"

namespace updates::delta {
namespace {

constexpr std::uint64_t progress_step = 65'536;
// A range answered in ever smaller pieces is a server without working ranges after this many.
constexpr int short_answers_limit = 64;
// On a slow line 64 KiB can take half a minute; the bar moves at least this often meanwhile.
constexpr std::chrono::milliseconds progress_every{250};

std::string url_of(const net::ServiceClient& client, const std::string& sha256) {
  return client.service_origin() + "/releases/" + sha256 + ".bin";
}

// One GET: the whole file (a 200, at most `length` bytes), or with a Range a 206 for exactly
// [first, first + length) or a start of it. `received` counts what was handed to `read`.
Result<void, Error> get_once(const net::ServiceClient& client, const std::string& url, const std::string& ticket,
                             std::uint64_t first, std::uint64_t length, bool ranged, const Reader& read,
                             std::uint64_t& received) {
  net::Request request;
  request.url = url;
  request.until_stalled = true;  // a large piece on a slow line ends only when it stalls
  request.headers.push_back(net::bearer(ticket));
  if (ranged)
    request.headers.emplace_back("Range",
                                 "bytes=" + std::to_string(first) + "-" + std::to_string(first + length - 1));

  std::optional<std::string> range_header;
  std::uint64_t allowed = length;
  std::optional<Error> stopped;
  net::BodySink sink;
  sink.on_header = [&](std::string_view name, std::string_view value) {
    if (ascii::equal_ignoring_case(name, "Content-Range")) range_header = std::string(value);
  };
  sink.on_status = [&](long status) {
    if (status == 401 || status == 403) stopped = Error::session_expired;
    else if (status == 200 && ranged) stopped = Error::no_ranges;  // the whole file for a part of it
    else if (status == 206 && !ranged) stopped = Error::no_ranges;
    else if (status != 200 && status != 206) stopped = Error::missing;
    else if (ranged) {
      auto answered = range_header ? content_range(*range_header) : std::nullopt;
      if (!answered || answered->first != first || answered->second < answered->first ||
          answered->second > first + length - 1)
        stopped = Error::no_ranges;  // another range than asked for: a cache's answer to someone else
      else
        allowed = answered->second - answered->first + 1;
    }
    return !stopped;
  };
  sink.on_chunk = [&](std::span<const std::uint8_t> chunk) {
    if (chunk.size() > allowed - received) {
      stopped = ranged ? Error::no_ranges : Error::wrong_piece;
      return false;
    }
    received += chunk.size();
    auto taken = read(chunk);
    if (!taken) stopped = taken.error();
    return taken.has_value();
  };
  auto done = client.perform(request, sink);
  if (stopped) return fail(*stopped);
  if (!done) return fail(done.error() == net::Failure::no_response ? Error::unreachable : Error::interrupted);
  return {};
}

}  // namespace

std::optional<std::pair<std::uint64_t, std::uint64_t>> content_range(std::string_view value) {
  if (!value.starts_with("bytes ")) return std::nullopt;
  value.remove_prefix(6);
  std::uint64_t a = 0, b = 0;
  auto [dash, e1] = std::from_chars(value.data(), value.data() + value.size(), a);
  if (e1 != std::errc{} || dash == value.data() + value.size() || *dash != '-') return std::nullopt;
  auto [slash, e2] = std::from_chars(dash + 1, value.data() + value.size(), b);
  if (e2 != std::errc{} || slash == dash + 1 || slash == value.data() + value.size() || *slash != '/')
    return std::nullopt;
  return std::pair(a, b);
}

Result<void, Error> get_range(const net::ServiceClient& client, const std::string& url, const std::string& ticket,
                              std::uint64_t first, std::uint64_t length, bool ranged, const Reader& read,
                              std::uint64_t* got) {
  std::uint64_t done = 0;
  for (int answers = 0; done < length; ++answers) {
    std::uint64_t received = 0;
    const bool with_range = ranged || first + done > 0;
    auto once = get_once(client, url, ticket, first + done, length - done, with_range, read, received);
    done += received;
    if (got) *got = done;
    if (!once) return once;
    if (done == length) break;
    // A whole file shorter than its record is not the file; a short 206 is asked again for the
    // rest, as long as each answer brings something.
    if (!with_range) return fail(Error::wrong_piece);
    if (received == 0 || answers >= short_answers_limit) return fail(Error::no_ranges);
  }
  return {};
}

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

Result<std::vector<std::uint8_t>, Error> Fetcher::bytes(const Artifact& artifact, Error wrong) {
  std::vector<std::uint8_t> out;
  const auto start = std::chrono::steady_clock::now();
  std::optional<std::chrono::steady_clock::time_point> first;
  auto got = get_range(client_, url_of(client_, artifact.sha256), ticket_, 0, artifact.size, false,
                       [&](std::span<const std::uint8_t> chunk) -> Result<void, Error> {
                         if (!first) first = std::chrono::steady_clock::now();
                         out.insert(out.end(), chunk.begin(), chunk.end());
                         count(chunk.size());
                         return {};
                       });
  if (!got) return fail(got.error() == Error::wrong_piece ? wrong : got.error());
  if (out.size() != artifact.size || crypto::sha256_hex(out) != artifact.sha256) return fail(wrong);
  const auto end = std::chrono::steady_clock::now();
  using Seconds = std::chrono::duration<double>;
  std::lock_guard lock(mutex_);
  line_.add({Seconds(first.value_or(end) - start).count(), Seconds(end - start).count(), out.size()});
  return out;
}

namespace {

// The bytes already in a partial file, hashed; how many.
std::optional<std::uint64_t> hash_partial(const os::Fd& fd, crypto::Sha256& digest) {
  std::vector<std::uint8_t> buffer(1 << 16);
  std::uint64_t at = 0;
  for (;;) {
    ssize_t n = ::pread(fd.get(), buffer.data(), buffer.size(), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return at;
    digest.update({buffer.data(), static_cast<std::size_t>(n)});
    at += static_cast<std::uint64_t>(n);
  }
}

}  // namespace

Result<void, Error> Fetcher::store(const Artifact& artifact, const FetchedStore& into, Error wrong) {
  for (int attempt = 0;; ++attempt) {
    os::Fd partial = TRY(into.open_partial(artifact.sha256, artifact.size));
    crypto::Sha256 digest;
    auto kept = hash_partial(partial, digest);
    if (!kept) return fail(Error::disk);
    if (::lseek(partial.get(), 0, SEEK_END) < 0) return fail(Error::disk);
    auto got = get_range(client_, url_of(client_, artifact.sha256), ticket_, *kept, artifact.size - *kept, false,
                         [&](std::span<const std::uint8_t> chunk) -> Result<void, Error> {
                           digest.update(chunk);
                           if (!os::write_all(partial.get(), chunk)) return fail(Error::disk);
                           count(chunk.size());
                           return {};
                         });
    // A server that does not answer the range: the whole once more, from the start.
    if (!got && got.error() == Error::no_ranges && *kept > 0 && attempt == 0) {
      partial.reset();
      into.drop_partial(artifact.sha256);
      continue;
    }
    // Cut off or stalled: what arrived stays in the partial file for the next request.
    if (!got && got.error() != Error::wrong_piece) return got;
    if (got && digest.hex() == artifact.sha256) {
      partial.reset();
      return into.adopt_partial(artifact.sha256);
    }
    // Not the artifact: the partial may have been what was wrong, so the whole once more.
    partial.reset();
    into.drop_partial(artifact.sha256);
    if (attempt > 0 || *kept == 0) return fail(wrong);
  }
}

Result<void, Error> Fetcher::run(const Run& run, const quillmere::delta::BundleIndex& index, const FetchedStore& into) {
  const std::string url = url_of(client_, index.packs[run.pack].sha256);
  for (int attempt = 0;; ++attempt) {
    std::size_t next = 0;  // the block being received
    std::vector<std::uint8_t> block;
    // The first block's bytes that an earlier request received before it was cut off.
    const Block& head = index.blocks[run.blocks.front()];
    if (attempt == 0) block = into.partial(head.sha256, head.length);
    const std::uint64_t from = run.first + block.size();
    std::uint64_t at = from;  // pack offset of the next byte
    bool resumed_wrong = false;
    auto got = get_range(client_, url, ticket_, from, run.length - block.size(), true,
                         [&](std::span<const std::uint8_t> chunk) -> Result<void, Error> {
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
          if (crypto::sha256_hex(block) != b.sha256) {
            into.drop_partial(b.sha256);
            resumed_wrong = next == 0 && from > run.first;
            return fail(Error::wrong_piece);
          }
          if (!into.has(b.sha256, b.length)) {
            if (!into.put(b.sha256, block)) return fail(Error::disk);
          }
          into.drop_partial(b.sha256);
          block.clear();
          ++next;
        }
      }
      return {};
    });
    if (got) return {};
    // The block in progress keeps what arrived of it: the next request starts there.
    if (got.error() == Error::interrupted && next < run.blocks.size() && !block.empty())
      into.keep_partial(index.blocks[run.blocks[next]].sha256, block);
    // A partial block that turned out wrong: the run once more from its start.
    if (got.error() == Error::wrong_piece && resumed_wrong && attempt == 0) continue;
    return got;
  }
}

}  // namespace updates::delta
