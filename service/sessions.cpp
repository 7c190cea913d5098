#include "service/sessions.hpp"

#include <array>

#include "platform/crypto.hpp"

namespace service {
namespace {

std::optional<std::string> random_hex() {
  std::array<std::uint8_t, 32> bytes{};
  if (!crypto::random_bytes(bytes)) return std::nullopt;
  return crypto::hex(bytes);
}

}  // namespace

Sessions::Sessions(Lifetimes lifetimes, std::function<Clock::time_point()> now)
    : lifetimes_(lifetimes), now_(std::move(now)) {}

std::optional<std::string> Sessions::issue_code(const std::string& username, std::uint16_t port,
                                                const std::string& challenge) {
  auto code = random_hex();
  if (!code) return std::nullopt;
  std::lock_guard lock(mutex_);
  auto now = now_();
  forget_old(now);
  codes_[*code] = Grant{username, port, challenge, now + lifetimes_.code};
  return code;
}

ExchangeResult Sessions::exchange(const std::string& client, const std::string& code, std::uint16_t port,
                                  const std::string& verifier) {
  std::string challenge = crypto::base64url(crypto::sha256(crypto::bytes_of(verifier)));
  std::lock_guard lock(mutex_);
  auto now = now_();
  if (too_many(client, now)) return {Exchange::TooMany, {}};
  auto found = codes_.find(code);
  if (found == codes_.end()) {
    count_failure(client, now);
    return {Exchange::Refused, {}};
  }
  Grant grant = std::move(found->second);
  codes_.erase(found);
  if (now >= grant.expires || grant.port != port || grant.challenge != challenge) {
    count_failure(client, now);
    return {Exchange::Refused, {}};
  }
  auto ticket = random_hex();
  if (!ticket) return {Exchange::Failed, {}};
  tickets_[*ticket] = Issued{grant.username, now + lifetimes_.ticket};
  return {Exchange::Granted, Ticket{grant.username, *ticket}};
}

bool Sessions::refuse(const std::string& client) {
  std::lock_guard lock(mutex_);
  auto now = now_();
  if (too_many(client, now)) return true;
  count_failure(client, now);
  return false;
}

TicketState Sessions::check(const std::string& ticket) {
  std::lock_guard lock(mutex_);
  auto found = tickets_.find(ticket);
  return found == tickets_.end() ? TicketState::Unknown : state_of(found->second, now_());
}

TicketState Sessions::revoke(const std::string& ticket) {
  std::lock_guard lock(mutex_);
  auto found = tickets_.find(ticket);
  if (found == tickets_.end()) return TicketState::Unknown;
  TicketState before = state_of(found->second, now_());
  found->second.revoked = true;
  return before;
}

bool Sessions::too_many(const std::string& client, Clock::time_point now) {
  auto found = failures_.find(client);
  if (found == failures_.end()) return false;
  auto& times = found->second;
  while (!times.empty() && now - times.front() >= attempt_window) times.pop_front();
  if (times.empty()) {
    failures_.erase(found);
    return false;
  }
  return times.size() >= static_cast<std::size_t>(exchange_attempts);
}

void Sessions::count_failure(const std::string& client, Clock::time_point now) { failures_[client].push_back(now); }

TicketState Sessions::state_of(const Issued& issued, Clock::time_point now) const {
  return issued.revoked || now >= issued.expires ? TicketState::Ended : TicketState::Valid;
}

// Spent codes go at once; ended tickets are remembered for one more lifetime so that their
// holders hear "ended" (403) rather than "unknown" (401).
void Sessions::forget_old(Clock::time_point now) {
  std::erase_if(codes_, [&](const auto& item) { return now >= item.second.expires; });
  std::erase_if(tickets_, [&](const auto& item) { return now >= item.second.expires + lifetimes_.ticket; });
}

}  // namespace service
