/*
 * Builds the loopback listener's whole HTTP answer as one string and writes it out, without a
 * length header, so the caller has to close the connection to end the page.
 */
#include "browser/respond.hpp"

namespace browser {

std::string response(std::string_view status, std::string_view message) {
  std::string out = "HTTP/1.1 ";
  out += status;
  // The page is styled by style attributes alone, hence 'unsafe-inline' for styles while
  // default-src 'none' blocks scripts and outside content.
  out +=
      "\r\nConnection: close\r\nCache-Control: no-store\r\nReferrer-Policy: no-referrer\r\n"
      "Content-Type: text/html; charset=utf-8\r\n"
      "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'\r\n"
      "\r\n"
      "<!doctype html><meta name=viewport content='width=device-width'><title>Quillmere</title>"
      "<body style='background:#081b2a;color:#fff4da;text-align:center;font:18px system-ui;padding:20vh 5vw'>"
      "<h1 style='font-family:Georgia;color:#ffda86'>Quillmere</h1><p>";
  // Messages are our own fixed sentences, so they go in unescaped.
  out += message;
  out += "</p>";
  return out;
}

// The write's result is dropped, so a failed page cannot change the sign-in's outcome.
void respond(net::Connection& connection, std::string_view status, std::string_view message) {
  (void)connection.write_all(response(status, message));
}

}  // namespace browser
