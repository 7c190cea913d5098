/*
 * Fills in the deployment's nginx configuration for loopback and runs nginx with it as a child
 * process. A caller takes a port from free_port, builds a server configuration for that port, and
 * passes both to NginxFront, whose constructor returns only once the port accepts a connection.
 * The child's configuration, output and logs go into the object's own folder, where the log
 * readers and the startup errors find them. The destructor stops the child and waits for it to
 * end.
 */
#include "nginx_front.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "dev_paths.hpp"

extern char** environ;

namespace delivery {
namespace {

// Each search starts again from the beginning, so value must not contain name, or the loop would
// never end.
void replace_all(std::string& text, const std::string& name, const std::string& value) {
  for (std::size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), value);
}

bool accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

}  // namespace

std::string shipped_conf(int port, int service_port, const std::filesystem::path& data,
                         const std::string& proxy_address) {
  // The closing @ belongs to each name, so replacing @SERVICE@ leaves @SERVICE_NAME@ and
  // @SERVICE_CA@ untouched, whatever the order.
  std::string conf = read_text(std::filesystem::path(dev::source_dir) / "service/deploy/quillmere.conf");
  replace_all(conf, "@LISTEN@", "127.0.0.1:" + std::to_string(port));
  replace_all(conf, "@SERVER_NAME@", "127.0.0.1");
  replace_all(conf, "@CERT@", dev::server_pem);
  replace_all(conf, "@KEY@", dev::server_key);
  replace_all(conf, "@DATA@", data.string());
  replace_all(conf, "@SERVICE@", "127.0.0.1:" + std::to_string(service_port));
  replace_all(conf, "@SERVICE_NAME@", "localhost");
  replace_all(conf, "@SERVICE_CA@", dev::ca_pem);
  replace_all(conf, "@PROXY_ADDRESS@", proxy_address);
  return conf;
}

int free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  // The port stays zero from the initialisation, which makes bind choose a free one; getsockname
  // then reads back which.
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    throw std::runtime_error("no free port");
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

// The port must be the one server_conf listens on, since startup is judged by connecting to it.
NginxFront::NginxFront(const std::string& server_conf, int port) : port_(port) {
  const std::string d = dir_.path().string();
  std::filesystem::create_directories(dir_ / "temp");
  // As root, nginx would hand its workers to nobody, who cannot read the test's folders.
  const std::string user = ::geteuid() == 0 ? "user root root;\n" : "";
  write_text(dir_ / "server.conf", server_conf);
  // With the daemon off, the spawned process stays the nginx master, so pid_ is the process to
  // watch and stop. In the log format the range comes last because it may contain spaces.
  write_text(dir_ / "nginx.conf",
             user + "daemon off;\nmaster_process on;\nworker_processes 2;\npid " + d + "/nginx.pid;\n"
             "error_log " + d + "/error.log info;\nevents { worker_connections 512; }\n"
             "http {\n"
             "  log_format front '$server_protocol $status $request_uri $body_bytes_sent $http_range';\n"
             "  access_log " + d + "/access.log front;\n"
             "  client_body_temp_path " + d + "/temp/body;\n  proxy_temp_path " + d + "/temp/proxy;\n"
             "  fastcgi_temp_path " + d + "/temp/fastcgi;\n  uwsgi_temp_path " + d + "/temp/uwsgi;\n"
             "  scgi_temp_path " + d + "/temp/scgi;\n"
             "  include " + d + "/server.conf;\n}\n");
  std::vector<std::string> args{"nginx", "-p", d, "-c", d + "/nginx.conf", "-e", d + "/error.log"};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must stay unchanged until the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard output is opened first, so that standard error can then be duplicated from it into
  // the same file.
  posix_spawn_file_actions_addopen(&actions, 1, (d + "/stdout.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int spawned = posix_spawnp(&pid_, "nginx", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start nginx (is it installed? scripts/deps.sh)");
  // Up to 500 tries, 10 ms apart: about five seconds, cut short if the child exits.
  for (int i = 0; i < 500 && !accepts(port_); ++i) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("nginx ended: " + read_text(dir_ / "stdout.log") + error_log());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!accepts(port_)) throw std::runtime_error("nginx does not listen: " + error_log());
}

NginxFront::~NginxFront() {
  // A kill with -1 would signal every process it may reach.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  // A signal can interrupt the wait, which is then repeated.
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

std::string NginxFront::access_log() const {
  return std::filesystem::exists(dir_ / "access.log") ? read_text(dir_ / "access.log") : std::string();
}

// Gives empty text when there is no log yet, so startup failures can still be reported.
std::string NginxFront::error_log() const {
  return std::filesystem::exists(dir_ / "error.log") ? read_text(dir_ / "error.log") : std::string();
}

}  // namespace delivery
