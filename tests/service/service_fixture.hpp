#pragma once
// The programs under test: a data folder built with quillmere-release, and quillmere-service
// running on it on a free loopback port.
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "https_client.hpp"
#include "support/temp_dir.hpp"

struct Finished {
  int status = -1;     // exit code, or 128 + signal
  std::string output;  // stdout and stderr together
};

// Runs a program to its end with `input` on its standard input.
Finished run_program(const std::string& program, const std::vector<std::string>& args, const std::string& input = "");
Finished release_tool(const std::vector<std::string>& args, const std::string& input = "");

inline constexpr const char* player = "merlin";
inline constexpr const char* player_password = "owls-at-midnight";

// A complete data folder: a sealed game bundle published with the development release key,
// status and news files, and the account of `player`.
struct DataFolder {
  TempDir dir;
  std::filesystem::path root = dir / "data";
  DataFolder();
};

class Service {
 public:
  // Starts the service on the folder; fails the test when it does not report its port.
  explicit Service(const std::filesystem::path& data, const std::vector<std::string>& extra = {});
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
  std::string log() const;  // everything written to stderr so far

 private:
  TempDir logs_;
  pid_t pid_ = -1;
  int stdout_fd_ = -1;
  int port_ = 0;
};

// PKCE values of one sign-in attempt.
struct Attempt {
  std::string verifier;
  std::string challenge;
  std::string state;
  int port = 50000;
  Attempt();
  std::string query() const;
  std::string form(const std::string& username, const std::string& password) const;
};

// Signs in through the login form; the code from the redirect, or "" when there was none.
std::string sign_in(const Service& service, const Attempt& attempt, const std::string& username = player,
                    const std::string& password = player_password);
Reply exchange(const Service& service, const std::string& code, int port, const std::string& verifier);
// A fresh ticket for `player`, through the login form and the exchange.
std::string ticket_for(const Service& service);
std::string bearer(const std::string& ticket);
