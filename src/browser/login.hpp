#pragma once
// Browser sign-in: a one-shot loopback listener, the sign-in page opened in the player's browser,
// the wait for the site's redirect with the one-time code, and the code traded for a ticket.
#include <chrono>
#include <variant>

#include "platform/channel.hpp"
#include "platform/net/http.hpp"
#include "platform/result.hpp"
#include "platform/settings.hpp"
#include "quillmere/wire/wire.hpp"

namespace browser {

// A message on this channel stops a sign-in that is waiting for the browser; a channel whose
// senders are all gone stops nothing.
using Cancel = channel::Receiver<std::monostate>;

// Opens the "login" (or, with create_account, "register") page through settings.browser_command
// and waits up to 300 seconds for the callback; the ticket, or the text that ended the attempt.
Result<quillmere::wire::GameTicket> login(const net::ServiceClient& client, const Settings& settings,
                                          bool create_account, Cancel& cancel);

// The same with a shorter wait, so that the time-out can be exercised.
Result<quillmere::wire::GameTicket> login(const net::ServiceClient& client, const Settings& settings,
                                          bool create_account, Cancel& cancel, std::chrono::milliseconds wait);

}  // namespace browser
