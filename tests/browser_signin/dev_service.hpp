/*
 * Builds a throwaway data folder with the release tool and runs the service on it for as long as a
 * DevService object lives. The constructor bundles, seals and publishes a tiny app, writes the hub
 * documents, adds the accounts and then starts the process, whose first output line gives the
 * port. Failures in the tool or at start are thrown as runtime_error. The destructor stops the
 * process and waits for it before the members go.
 */
#pragma once
// The real development service, run from this build tree on a free loopback port with a data
// folder made by the release tool: one small release, empty hub documents and test accounts.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/auth_service.hpp"
#include "dev_paths.hpp"
#include "support/login_harness.hpp"
#include "platform/os/process.hpp"

extern char** environ;

namespace signin_test {

inline std::string build_program(const char* name) { return std::string(dev::build_dir) + "/" + name; }

inline void must_run(const std::vector<std::string>& args) {
  // No status and a nonzero status both count as failure. args must not be empty, since the
  // message names args[0].
  auto status = os::run(build_program("quillmere-release"), args);
  if (!status || *status != 0) throw std::runtime_error("quillmere-release " + args[0] + " failed");
}

class DevService {
 public:
  struct Account {
    std::string username, password;
  };
  // The service reads its accounts once, when it starts.
  explicit DevService(const std::vector<Account>& accounts) {
    auto root = dir_.path();
    data_ = root / "data";
    // Each temporary stream closes at the end of its statement, so the content is on file before
    // the tool reads it.
    std::ofstream(root / "game") << "#!/bin/sh\n";
    std::ofstream(root / "launcher") << "#!/bin/sh\n";
    std::ofstream(root / "icon.icns") << "icon";
    // A file made by ofstream has no execute permission.
    std::filesystem::permissions(root / "game", std::filesystem::perms::owner_all);
    std::filesystem::permissions(root / "launcher", std::filesystem::perms::owner_all);
    auto app = (root / "Quillmere.app").string();
    // The order matters: bundle writes the app, seal works on it, and publish takes the result.
    must_run({"bundle", "game", "--executable", (root / "game").string(), "--icon", (root / "icon.icns").string(),
              "--version", "1.0", "--out", app});
    must_run({"seal", app});
    must_run({"publish", "--data", data_.string(), "--game-bundle", app, "--launcher", (root / "launcher").string(),
              "--version", "1.0", "--revision", "1", "--launcher-build", "16"});
    std::ofstream(data_ / "status.json") << "{}";
    std::ofstream(data_ / "news.json") << "[]";
    for (auto& [username, password] : accounts) add_account(username, password);
    start();
  }
  ~DevService() {
    // pid_ is -1 until a process is spawned, and kill with -1 would signal every process the user
    // may signal.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    // Closed only after the service has exited, so that it never writes to a pipe without a
    // reader.
    if (out_) std::fclose(out_);
  }

  Settings settings() const { return settings_for(port_); }
  int port() const { return port_; }

 private:
  // Through the release tool, the password on its standard input (never on a command line).
  void add_account(const std::string& username, const std::string& password) {
    auto child = os::start_with_input(build_program("quillmere-release"), {"account", data_.string(), username});
    if (!child) throw std::runtime_error("no release tool");
    std::string line = password + "\n";
    // A short write is treated as an error, since the tool would get only part of the password.
    if (::write(child->input.get(), line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      throw std::runtime_error("password not written");
    // Closing the pipe gives the tool end of input; this comes before the wait so that a tool
    // reading to the end cannot hang.
    child->input.reset();
    auto status = os::wait_exit(child->pid);
    if (!status || *status != 0) throw std::runtime_error("account not added");
  }

  // Starts the service with its standard output on a pipe, to read the port it announces.
  void start() {
    int pipe_fds[2];
    // O_CLOEXEC closes both original ends in the child at exec. The copy that adddup2 puts on
    // standard output does not carry the flag and stays open.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    std::string program = build_program("quillmere-service");
    // Port 0 lets the system pick a free port, so parallel runs do not collide.
    std::vector<std::string> args = {program, "--port", "0", "--data", data_.string()};
    std::vector<char*> argv;
    // argv points into the strings of args, which must stay unchanged until the spawn; the null
    // entry ends the list.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (rc != 0) throw std::runtime_error("quillmere-service did not start");
    out_ = ::fdopen(pipe_fds[0], "r");
    char line[128] = {};
    // The parent's write end is already closed, so if the service exits without printing, fgets
    // returns null instead of blocking.
    if (!out_ || !std::fgets(line, sizeof line, out_) || std::sscanf(line, "listening on 127.0.0.1:%d", &port_) != 1)
      throw std::runtime_error("quillmere-service announced no port");
  }

  // Destroyed after the destructor's body has run, so the service has ended before its folder
  // object goes.
  TempDir dir_;
  std::filesystem::path data_;
  pid_t pid_ = -1;
  std::FILE* out_ = nullptr;
  int port_ = 0;
};

}  // namespace signin_test
