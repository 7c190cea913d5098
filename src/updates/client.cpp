/*
 * Runs GETs with a bearer ticket and turns each failure into one error text. The streaming get
 * hands perform a sink whose callbacks share the status, the Content-Range value and the reader's
 * error, and it sorts these out once perform returns. The capped get runs on top of it with a
 * reader that collects the body.
 */
#include "updates/client.hpp"

#include "platform/ascii.hpp"
#include "texts.hpp"

namespace updates {

Result<net::ServiceClient> client(const Settings& settings) {
  auto made = net::ServiceClient::create(settings);
  if (!made) return fail(texts::verification_failed);
  return std::move(*made);
}

Result<void> get(const net::ServiceClient& client, const std::string& url, const std::string& ticket,
                 const ChunkReader& reader, bool until_stalled, std::optional<ByteRange> range) {
  net::Request request;
  request.url = url;
  request.until_stalled = until_stalled;
  request.headers.push_back(net::bearer(ticket));
  // Range ends are inclusive, hence the - 1: first 100 and length 50 ask for bytes=100-149.
  if (range)
    request.headers.emplace_back(
        "Range", "bytes=" + std::to_string(range->first) + "-" + std::to_string(range->first + range->length - 1));
  const long wanted = range ? 206 : 200;

  long status = 0;
  const char* stopped_with = nullptr;
  std::string content_range;
  net::BodySink sink;
  sink.on_header = [&](std::string_view name, std::string_view value) {
    if (ascii::equal_ignoring_case(name, "Content-Range")) content_range = value;
  };
  sink.on_status = [&](long s) {
    status = s;
    // A 206 of another range than asked for (a cache's answer to someone else) is not one.
    if (range && s == 206 &&
        !content_range.starts_with("bytes " + std::to_string(range->first) + "-" +
                                   std::to_string(range->first + range->length - 1) + "/")) {
      // Zero matches no accepted status, so the refused 206 ends as release_unavailable below.
      status = 0;
      return false;
    }
    return s == wanted;
  };
  sink.on_chunk = [&](std::span<const std::uint8_t> chunk) {
    auto taken = reader(chunk);
    if (taken) return true;
    stopped_with = taken.error();
    return false;
  };

  auto done = client.perform(request, sink);
  // Comes first because a reader's refusal also cuts the transfer short, which could otherwise
  // pass for a broken download.
  if (stopped_with) return fail(stopped_with);
  if (!done && done.error() == net::Failure::no_response) return fail(texts::update_unreachable);
  // When perform fails midway, status keeps what on_status saw: a 404 gives release_unavailable, a
  // 200 that breaks off gives download_interrupted.
  if (done) status = *done;
  if (status == 401 || status == 403) return fail(texts::session_expired_sign_in);
  if (status != wanted) return fail(texts::release_unavailable);
  if (!done) return fail(texts::download_interrupted);
  return {};
}

Result<std::string> get(const net::ServiceClient& client, const std::string& url, const std::string& ticket,
                        std::size_t cap) {
  std::string body;
  auto read = get(client, url, ticket, [&](std::span<const std::uint8_t> chunk) -> Result<void> {
    if (!net::append_up_to(body, chunk, cap + 1)) return fail(texts::verification_failed);
    return {};
  });
  TRY(read);
  return body;
}

}  // namespace updates
