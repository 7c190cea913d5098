/*
 * Makes the hub's requests: get() fetches one document under a size cap and a time limit, and
 * check() builds on it to turn the status document into a world state, with a failed fetch or
 * parse becoming Unreachable.
 */
#include "hub/service.hpp"

#include <chrono>

#include "hub/documents.hpp"

namespace hub {
namespace {

constexpr std::size_t body_cap = 16384;
constexpr std::chrono::milliseconds request_limit{5000};

}  // namespace

std::optional<std::string> get(const net::ServiceClient& client, std::string_view path) {
  net::Request request;
  request.url = client.service_origin() + "/" + std::string(path);
  request.timeout = request_limit;
  auto answer = client.fetch(request, body_cap);
  if (!answer || answer->status != 200 || answer->body.size() > body_cap) return std::nullopt;
  return std::move(answer->body);
}

WorldState check(const net::ServiceClient& client) {
  const auto start = std::chrono::steady_clock::now();
  auto body = get(client, "status");
  if (!body) return Unreachable{};
  // Taken before parsing, so the latency covers only the request.
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const auto latency = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  auto status = parse_status(*body);
  if (!status) return Unreachable{};
  return judge(*status, static_cast<std::uint64_t>(latency));
}

}  // namespace hub
