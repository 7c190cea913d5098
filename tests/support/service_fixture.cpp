/*
 * Runs the release tool and the service as real child processes and plays the client's side of
 * signing in. DataFolder uses the tool to prepare a data directory, and Service starts the server
 * on such a directory and learns its port from its first output line. An Attempt holds the secrets
 * of one sign-in: sign_in trades a user name and password for a code, exchange trades the code and
 * verifier for a ticket, and ticket_for does both. Setup failures throw, while a failed sign-in
 * yields an empty string.
 */
#include "support/service_fixture.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/crypto.hpp"
#include "quillmere/wire/wire.hpp"

extern char** environ;

namespace {

// The pointers refer into `program` and `args`, so both must outlive the result. The closing null
// is what posix_spawn needs to find the end.
std::vector<char*> argv_of(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Waits for the child and reaps it, retrying when a signal interrupts the wait. Death by a signal
// is reported as a shell does: SIGTERM (15) gives 143.
int exit_status(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// 32 random bytes become 64 hex characters, which need no escaping in a URL or in JSON.
std::string random_hex() {
  std::array<std::uint8_t, 32> bytes{};
  crypto::random_bytes(bytes);
  return crypto::hex(bytes);
}

void must(const Finished& run, const char* what) {
  if (run.status != 0) throw std::runtime_error(std::string(what) + " failed: " + run.output);
}

}  // namespace

// Feeds `input` to the program, then collects its stdout and stderr together in the order written.
// If it cannot be spawned, the result keeps its default status and has no output.
Finished run_program(const std::string& program, const std::vector<std::string>& args, const std::string& input) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 clears close-on-exec on the copies, so the child keeps descriptors 0, 1 and 2 while the
  // original pipe ends close at exec. The parent must close its own copy of out[1] as well, or the
  // read loop below would never see end of file.
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  pid_t pid = -1;
  auto argv = argv_of(program, args);
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  Finished result;
  if (spawned == 0) {
    // A child that exits without reading its input would otherwise kill the test process with
    // SIGPIPE. The setting is process-wide and stays in force afterwards.
    signal(SIGPIPE, SIG_IGN);
    [[maybe_unused]] auto w = ::write(in[1], input.data(), input.size());
  }
  ::close(in[1]);
  char buffer[4096];
  // Reads to end of file before waiting for the exit, because a child blocked on a full output
  // pipe would never finish.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, n);
  ::close(out[0]);
  if (spawned == 0) result.status = exit_status(pid);
  return result;
}

Finished release_tool(const std::vector<std::string>& args, const std::string& input) {
  return run_program(QUILLMERE_RELEASE_BIN, args, input);
}

DataFolder::DataFolder() {
  write_text(dir / "game", "#!/bin/sh\necho stand-in game\n");
  ::chmod((dir / "game").c_str(), 0755);
  write_text(dir / "launcher", "#!/bin/sh\necho stand-in launcher\n");
  write_text(dir / "Quillmere.icns", "icns");
  std::string app = (dir / "Quillmere.app").string();
  must(release_tool({"bundle", "game", "--executable", (dir / "game").string(), "--icon", (dir / "Quillmere.icns").string(),
                     "--version", "0.9.1", "--out", app}),
       "bundle");
  must(release_tool({"seal", app}), "seal");
  must(release_tool({"publish", "--data", root.string(), "--game-bundle", app, "--launcher", (dir / "launcher").string(),
                     "--version", "0.9.1", "--revision", "3", "--launcher-build", "16"}),
       "publish");
  write_text(root / "status.json", "{\"players\":12,\"capacity\":500,\"maintenance\":false}");
  write_text(root / "news.json",
             "[{\"tag\":\"Notice\",\"title\":\"Owl post\",\"summary\":\"Letters fly again.\",\"notes\":[\"Mind the owls.\"]}]");
  // The password goes in on stdin as one line, not as an argument.
  must(release_tool({"account", root.string(), player}, std::string(player_password) + "\n"), "account");
}

// Returns only once the service has announced its port, so a test can connect at once. Its stderr
// goes to a file, which log() can read at any time.
Service::Service(const std::filesystem::path& data, const std::vector<std::string>& extra) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::string log_path = (logs_ / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> args{"--port", "0", "--data", data.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  std::string program = QUILLMERE_SERVICE_BIN;
  auto argv = argv_of(program, args);
  int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // Kept open until the destructor, so that later writes to stdout by the service do not meet a
  // closed pipe.
  stdout_fd_ = out[0];
  if (spawned != 0) throw std::runtime_error("cannot start the service");

  std::string line;
  pollfd p{stdout_fd_, POLLIN, 0};
  // The announcement may arrive in pieces, so reading goes on until a newline. The 10 seconds
  // apply to each wait, not to the whole start; end of file also ends the loop.
  while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
    char buffer[256];
    ssize_t n = ::read(stdout_fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, n);
  }
  const std::string prefix = "listening on 127.0.0.1:";
  if (!line.starts_with(prefix)) throw std::runtime_error("the service did not start: " + log());
  port_ = std::stoi(line.substr(prefix.size()));
}

Service::~Service() {
  // The guard matters because kill() with 0 or -1 would signal a whole process group or every
  // process it may reach.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    exit_status(pid_);
  }
  if (stdout_fd_ >= 0) ::close(stdout_fd_);
}

std::string Service::log() const { return read_text(logs_ / "stderr.txt"); }

// The challenge hashes the verifier's 64 hex characters as text, not the 32 bytes behind them.
// `verifier` must be declared before `challenge` in the class, since members are initialised in
// declaration order.
Attempt::Attempt()
    : verifier(random_hex()),
      challenge(crypto::base64url(crypto::sha256(crypto::bytes_of(verifier)))),
      state(random_hex()) {}

std::string Attempt::query() const {
  return "port=" + std::to_string(port) + "&state=" + state + "&code_challenge=" + challenge;
}

// Values are inserted without percent-encoding, so callers must pass text that is already
// form-safe.
std::string Attempt::form(const std::string& username, const std::string& password) const {
  return query() + "&username=" + username + "&password=" + password;
}

// Returns the 64-character code from the redirect, or "" unless the answer is a 303 to this
// attempt's callback with its own state. The redirect is read and not followed, so nothing has to
// listen on attempt.port.
std::string sign_in(const Service& service, const Attempt& attempt, const std::string& username,
                    const std::string& password) {
  Reply reply = https(service.url("/login"), {}, attempt.form(username, password));
  std::string expected = "http://127.0.0.1:" + std::to_string(attempt.port) + "/callback?code=";
  std::string location = reply.header("location");
  if (reply.status != 303 || !location.starts_with(expected)) return "";
  std::string rest = location.substr(expected.size());
  // "&state=" has 7 characters, so with a 64-character state the rest must be exactly 64 + 7 + 64
  // = 135 long; extra parameters are refused.
  if (rest.size() != 64 + 7 + attempt.state.size() || rest.substr(64) != "&state=" + attempt.state) return "";
  return rest.substr(0, 64);
}

// The JSON is pasted together without escaping, so `code` and `verifier` must not contain quotes
// or backslashes.
Reply exchange(const Service& service, const std::string& code, int port, const std::string& verifier) {
  std::string body = "{\"code\":\"" + code + "\",\"port\":" + std::to_string(port) + ",\"verifier\":\"" + verifier + "\"}";
  return https(service.url("/api/auth/exchange"), {"Content-Type: application/json"}, body);
}

// A failed sign-in sends an empty code on to the exchange; the ticket is returned only for status
// 200 with a body that parses, otherwise "".
std::string ticket_for(const Service& service) {
  Attempt attempt;
  Reply reply = exchange(service, sign_in(service, attempt), attempt.port, attempt.verifier);
  auto ticket = quillmere::wire::parse(reply.body);
  return reply.status == 200 && ticket ? ticket->ticket : "";
}

std::string bearer(const std::string& ticket) { return "Authorization: Bearer " + ticket; }
