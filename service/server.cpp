#include "service/server.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <httplib.h>

#include "dev_paths.hpp"
#include "service/client_address.hpp"
#include "service/data_folder.hpp"
#include "service/head_deadline.hpp"
#include "service/http_answers.hpp"
#include "service/routes.hpp"
#include "service/service_state.hpp"
#include "service/signin_pages.hpp"
#include "service/signing_key.hpp"
#include "service/texts.hpp"

namespace service {
namespace {

// Requests are small; only artifacts are large, and those travel the other way.
constexpr std::size_t request_limit = 16 * 1024;

std::optional<long> number(const std::string& text, long low, long high) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

long long monotonic_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// When the request being answered on this thread arrived (a connection's requests are answered
// one after another on one thread).
thread_local long long asked_at = 0;

void log_request(const httplib::Request& req, const httplib::Response& res, const ServiceState& state) {
  // The path only: queries and bodies may carry codes, verifiers, tickets or passwords.
  const std::string client = client_address(req, state.trusted_proxies);
  std::fprintf(stderr, "%s %s %s %d\n", client.c_str(), req.method.c_str(), req.path.c_str(), res.status);
  // On the machine's monotonic clock, so that a benchmark can tell which requests waited for
  // which answers.
  std::fprintf(stderr, "quillmere-service: %s %s %d from port %d asked at %lld ms, answered at %lld ms\n",
               req.method.c_str(), req.path.c_str(), res.status, req.remote_port, asked_at, monotonic_ms());
}

// Whether the request comes with a body still to be read.
bool has_body(const httplib::Request& req) {
  return req.has_header("Transfer-Encoding") ||
         (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0");
}

void configure(httplib::SSLServer& server, ServiceState& state, const ServiceOptions& options, HeadDeadline& deadline) {
  add_release_routes(server, state);
  add_auth_routes(server, state);
  add_hub_routes(server, state);
  add_signin_routes(server, state);
  deadline.watch(server.ssl_context());
  using Answer = httplib::Server::HandlerResponse;
  server.set_pre_routing_handler([&deadline](const httplib::Request& req, httplib::Response&) {
    asked_at = monotonic_ms();
    if (!has_body(req)) deadline.request_read(req.ssl);
    return Answer::Unhandled;
  });
  server.set_post_routing_handler(
      [&deadline](const httplib::Request& req, httplib::Response&) { deadline.request_read(req.ssl); });
  server.set_logger([&state, &deadline](const httplib::Request& req, const httplib::Response& res) {
    log_request(req, res, state);
    deadline.answered(req.ssl);
  });
  const std::size_t workers = options.workers;
  server.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
  server.set_keep_alive_timeout(options.keep_alive.count());
  server.set_payload_max_length(request_limit);
  server.set_read_timeout(5, 0);
  server.set_write_timeout(30, 0);
  // A delta update asks for many byte ranges one after another; the library's default of five
  // requests per connection would cost a TLS handshake every few of them.
  server.set_keep_alive_max_count(1000);
  // Answers go out in several writes (head, then body); without this, a short request right
  // after an answer waits for a delayed acknowledgement (40 ms on Linux).
  server.set_tcp_nodelay(true);
  server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    if (res.status != 404 || !res.body.empty()) return Answer::Unhandled;
    html_answer(res, 404, notice_page(texts::site_not_found));
    return Answer::Handled;
  }));
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    std::fprintf(stderr, "quillmere-service: a request failed inside the service\n");
    empty_answer(res, 500);
  });
}

}  // namespace

namespace {

// What is wrong with an option's value, if anything.
using Problem = std::optional<std::string>;

Problem lifetime(std::chrono::seconds& into, const std::string& name, const std::string& value) {
  auto seconds = number(value, 1, 100'000'000);
  if (!seconds) return name + " takes a number of seconds";
  into = std::chrono::seconds(*seconds);
  return std::nullopt;
}

// Each option that takes a value, and how it is taken.
struct Option {
  const char* name;
  Problem (*take)(ServiceOptions& options, const std::string& name, const std::string& value);
};

constexpr Option options_taken[] = {
    {"--port",
     [](ServiceOptions& o, const std::string&, const std::string& value) -> Problem {
       auto port = number(value, 0, 65535);
       if (!port) return "--port takes a number from 0 to 65535";
       o.port = static_cast<int>(*port);
       return std::nullopt;
     }},
    {"--data", [](ServiceOptions& o, const std::string&, const std::string& value) -> Problem {
       o.data = value;
       return std::nullopt;
     }},
    {"--cert", [](ServiceOptions& o, const std::string&, const std::string& value) -> Problem {
       o.cert = value;
       return std::nullopt;
     }},
    {"--key", [](ServiceOptions& o, const std::string&, const std::string& value) -> Problem {
       o.key = value;
       return std::nullopt;
     }},
    {"--release-key", [](ServiceOptions& o, const std::string&, const std::string& value) -> Problem {
       o.release_key = value;
       return std::nullopt;
     }},
    {"--code-lifetime", [](ServiceOptions& o, const std::string& name, const std::string& value) {
       return lifetime(o.lifetimes.code, name, value);
     }},
    {"--ticket-lifetime", [](ServiceOptions& o, const std::string& name, const std::string& value) {
       return lifetime(o.lifetimes.ticket, name, value);
     }},
    {"--trusted-proxy", [](ServiceOptions& o, const std::string&, const std::string& value) -> Problem {
       // Compared with the peer's address as the library writes it.
       if (!ip_address(value)) return "--trusted-proxy takes an IP address";
       o.trusted_proxies.push_back(value);
       return std::nullopt;
     }},
    {"--workers", [](ServiceOptions& o, const std::string&, const std::string& value) -> Problem {
       auto workers = number(value, 1, 1024);
       if (!workers) return "--workers takes a number from 1 to 1024";
       o.workers = static_cast<std::size_t>(*workers);
       return std::nullopt;
     }},
    {"--keep-alive", [](ServiceOptions& o, const std::string&, const std::string& value) -> Problem {
       auto seconds = number(value, 1, 3600);
       if (!seconds) return "--keep-alive takes a number of seconds from 1 to 3600";
       o.keep_alive = std::chrono::seconds(*seconds);
       return std::nullopt;
     }},
    {"--head-deadline", [](ServiceOptions& o, const std::string&, const std::string& value) -> Problem {
       auto seconds = number(value, 1, 3600);
       if (!seconds) return "--head-deadline takes a number of seconds from 1 to 3600";
       o.head_deadline = std::chrono::seconds(*seconds);
       return std::nullopt;
     }},
};

}  // namespace

Result<ServiceOptions, std::string> parse_service_options(std::span<const std::string> args) {
  ServiceOptions options;
  options.cert = dev::server_pem;
  options.key = dev::server_key;
  options.release_key = dev::release_private;
  bool cert_given = false, key_given = false;
  for (std::size_t i = 0; i < args.size(); i += 2) {
    const std::string& name = args[i];
    if (name == "--artifacts-elsewhere") {  // the one flag without a value
      options.artifacts_elsewhere = true;
      i -= 1;
      continue;
    }
    if (name == "--help" || name == "-h") {
      options.help = true;
      return options;
    }
    if (i + 1 >= args.size()) return fail(name + " needs a value");
    const Option* option = nullptr;
    for (const Option& known : options_taken)
      if (name == known.name) option = &known;
    if (!option) return fail("unknown option " + name);
    if (auto problem = option->take(options, name, args[i + 1])) return fail(*problem);
    cert_given = cert_given || name == "--cert";
    key_given = key_given || name == "--key";
  }
  if (options.port < 0) return fail("--port is required");
  if (options.data.empty()) return fail("--data is required");
  if (cert_given != key_given) return fail("--cert and --key go together");
  return options;
}

namespace {

// The state to serve from, once the data folder holds a release the release key verifies;
// nullptr after printing why not.
std::unique_ptr<ServiceState> state_to_serve(const ServiceOptions& options) {
  auto release_key = load_public_key(options.release_key);
  if (!release_key) {
    std::fprintf(stderr, "quillmere-service: %s (%s)\n", release_key.error().c_str(), options.release_key.c_str());
    return nullptr;
  }
  DataFolder folder{options.data};
  const auto artifacts = options.artifacts_elsewhere ? Artifacts::elsewhere : Artifacts::here;
  if (auto checked = check_data_folder(folder, *release_key, artifacts); !checked) {
    std::fprintf(stderr, "quillmere-service: cannot serve: %s\n", checked.error().c_str());
    return nullptr;
  }
  auto opened = open_service_state(folder, options.lifetimes);
  if (!opened) {
    std::fprintf(stderr, "quillmere-service: cannot serve: %s\n", opened.error().c_str());
    return nullptr;
  }
  (*opened)->trusted_proxies = options.trusted_proxies;
  // Checked now, so a broken document is reported at start-up rather than at the first request.
  (*opened)->hub.status.current();
  (*opened)->hub.news.current();
  return std::move(*opened);
}

// SIGINT and SIGTERM, blocked in this thread and so in every thread started from it on, to be
// waited for by one.
sigset_t block_stop_signals() {
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  return stop_signals;
}

// The port bound on 127.0.0.1 (any free one for 0), or -1.
int bind_port(httplib::SSLServer& server, int port) {
  // One service per port. httplib's default also sets SO_REUSEPORT, with which a second service
  // on a taken port would share it and split the connections between the two.
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  if (port == 0) port = server.bind_to_any_port("127.0.0.1");
  else if (!server.bind_to_port("127.0.0.1", port)) port = -1;
  return port;
}

}  // namespace

int run_service(const ServiceOptions& options) {
  auto state = state_to_serve(options);
  if (!state) return 1;

  httplib::SSLServer server(options.cert.c_str(), options.key.c_str());
  if (!server.is_valid()) {
    std::fprintf(stderr, "quillmere-service: the certificate %s and key %s cannot be used\n", options.cert.c_str(),
                 options.key.c_str());
    return 1;
  }
  HeadDeadline deadline(options.head_deadline, options.keep_alive);
  configure(server, *state, options, deadline);

  // A client that goes away mid-answer must not end the service.
  std::signal(SIGPIPE, SIG_IGN);
  // SIGINT and SIGTERM stop the server cleanly.
  const sigset_t stop_signals = block_stop_signals();
  const int port = bind_port(server, options.port);
  if (port <= 0) {
    std::fprintf(stderr, "quillmere-service: cannot listen on 127.0.0.1:%d\n", options.port);
    return 1;
  }

  std::thread([&server, stop_signals] {
    int signal = 0;
    sigwait(&stop_signals, &signal);
    server.stop();
  }).detach();

  std::fprintf(stderr, "quillmere-service: serving %s%s\n", options.data.c_str(),
               options.artifacts_elsewhere ? " (artifacts served elsewhere)" : "");
  std::printf("listening on 127.0.0.1:%d\n", port);
  std::fflush(stdout);
  bool clean = server.listen_after_bind();
  std::fprintf(stderr, "quillmere-service: stopped\n");
  return clean ? 0 : 1;
}

}  // namespace service
