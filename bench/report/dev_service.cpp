/*
 * Sets up what the launcher runs talk to: a data folder with one published release, a service
 * process serving it, and a signed-in player. The calls build on each other: publish_release
 * returns the DevRelease that start_service is pointed at, and ticket_line works only while that
 * service is up. The bundling, sealing and publishing are left to the release tool, run as a child
 * process. A failed step comes back as an empty optional or -1, while the throwing filesystem
 * calls let their exceptions through.
 */
#include "dev_service.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include <httplib.h>

#include "dev_paths.hpp"
#include "platform/crypto.hpp"
#include "processes.hpp"

namespace bench {
namespace fs = std::filesystem;

namespace {

bool release_tool(const std::vector<std::string>& args, const fs::path& log) {
  Launch launch;
  launch.program = QUILLMERE_RELEASE_BIN;
  launch.args = args;
  launch.output = log;
  return run(launch) == 0;
}

// The stand-in game with random bytes after it: a bundle that weighs what a real game does.
bool write_heavy_game(const fs::path& file, std::uint64_t padding) {
  // Overwriting lets a copy left in the work folder be replaced. The padding is appended, so the
  // executable's own bytes stay at the front.
  fs::copy_file(QUILLMERE_GAME_BIN, file, fs::copy_options::overwrite_existing);
  std::ofstream out(file, std::ios::binary | std::ios::app);
  // The fixed seed gives the same padding on each run, so bundle sizes stay comparable between
  // reports.
  std::mt19937_64 random(7);
  std::vector<std::uint64_t> block(1 << 16);
  for (std::uint64_t written = 0; written < padding;) {
    for (auto& word : block) word = random();
    // The last block is cut to fit. A block is 65536 words of 8 bytes, so a padding of 600000 is
    // written as 524288 and then 75712 bytes.
    const auto n = std::min<std::uint64_t>(padding - written, block.size() * 8);
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
    written += n;
  }
  out.close();
  ::chmod(file.c_str(), 0755);
  // Checked after close, so that a failure while flushing the last bytes (a full disk) is reported
  // too.
  return static_cast<bool>(out);
}

// Looks at the folder itself, not below it. A folder that can't be opened gives 0.
std::uint64_t largest_file(const fs::path& folder) {
  std::uint64_t largest = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file()) largest = std::max<std::uint64_t>(largest, entry.file_size());
  return largest;
}

std::string random_hex() {
  std::array<std::uint8_t, 32> bytes{};
  crypto::random_bytes(bytes);
  return crypto::hex(bytes);
}

}  // namespace

// Expects a fresh work folder: the copy of news.json below has no overwrite option and throws when
// the file is already there.
std::optional<DevRelease> publish_release(const fs::path& work, std::uint64_t size) {
  DevRelease release;
  release.data = work / "service-data";
  const fs::path log = work / "release-tool.log";
  fs::create_directories(release.data);
  const fs::path game = work / "game";
  // Room for the bundle's small files and the zip's own records.
  const std::uint64_t game_size = fs::file_size(QUILLMERE_GAME_BIN);
  // The size is compared first because the subtraction is unsigned and would wrap. With a size of
  // 50 MiB and a game of 2 MiB, 1 MiB is held back and 47 MiB of padding is written.
  if (size < game_size + (1 << 20) || !write_heavy_game(game, size - game_size - (1 << 20))) return std::nullopt;
  const fs::path app = work / "Quillmere.app";
  const std::string icon = std::string(dev::build_dir) + "/generated/Quillmere.icns";
  // Each step works on what the one before left in the app folder, so the chain stops at the first
  // failure.
  if (!release_tool({"bundle", "game", "--executable", game.string(), "--icon", icon, "--version", "0.1.19", "--out",
                     app.string()},
                    log) ||
      !release_tool({"seal", app.string()}, log) ||
      !release_tool({"publish", "--data", release.data.string(), "--game-bundle", app.string(), "--launcher",
                     QUILLMERE_LAUNCHER_BIN, "--version", "0.1.19", "--revision", std::to_string(release.revision),
                     "--launcher-build", "16"},
                    log))
    return std::nullopt;
  // Once published, the data folder is what the service reads; the unpacked copies would only take
  // up disk space.
  fs::remove(game);
  fs::remove_all(app);
  std::ofstream(release.data / "status.json") << R"({"players":128,"capacity":500,"maintenance":false})";
  fs::copy_file(std::string(dev::source_dir) + "/service/demo/news.json", release.data / "news.json");
  std::ofstream(release.data / "accounts.json") << R"({"accounts":[]})";
  // The launcher executable is small; the largest stored file is the zipped game.
  release.game_zip_size = largest_file(release.data / "artifacts");
  return release;
}

// Readiness is read from the service's output, polled 200 times 25 ms apart, so for about 5
// seconds. On success the process keeps running and the caller has to stop it.
pid_t start_service(const DevRelease& release, const fs::path& log) {
  const fs::path out = log.string() + ".out";
  Launch launch;
  launch.program = QUILLMERE_SERVICE_BIN;
  launch.args = {"--port", std::to_string(dev::service_port), "--data", release.data.string()};
  launch.output = out;
  const pid_t pid = start(launch);
  if (pid < 0) return -1;
  for (int i = 0; i < 200; ++i) {
    if (read_text(out).find("listening on") != std::string::npos) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  stop(pid);
  return -1;
}

// Plays both sides of a PKCE sign-in: the form carries the hash of the verifier, and the exchange
// then shows the verifier itself. The username goes into the form unescaped, so it must hold no
// characters special to form encoding, such as & or +.
std::optional<std::string> ticket_line(const std::string& username) {
  httplib::SSLClient site("127.0.0.1", dev::service_port);
  site.set_ca_cert_path(dev::ca_pem);
  site.enable_server_certificate_verification(true);
  // The service hashes the new password with scrypt; a busy machine needs its time.
  site.set_connection_timeout(10);
  site.set_read_timeout(60);
  const std::string verifier = random_hex();
  // The hash is taken over the 64 hex characters as text, not over the 32 bytes they stand for,
  // because the text is what the exchange sends.
  const std::string challenge = crypto::base64url(crypto::sha256(crypto::bytes_of(verifier)));
  constexpr int port = 40000;  // the loopback listener the code is bound to; nothing listens
  const std::string form = "port=" + std::to_string(port) + "&state=" + random_hex() + "&code_challenge=" + challenge +
                           "&username=" + username + "&password=bench-password-1";
  auto signed_up = site.Post("/register", form, "application/x-www-form-urlencoded");
  // The client doesn't follow redirects by default, so the 303 and its Location header arrive
  // here.
  if (!signed_up || signed_up->status != 303) return std::nullopt;
  const std::string location = signed_up->get_header_value("Location");
  const auto at = location.find("code=");
  if (at == std::string::npos) return std::nullopt;
  // Skips the 5 characters of "code=" and takes 64, which leaves out any parameters that follow.
  const std::string code = location.substr(at + 5, 64);
  const std::string body = R"({"code":")" + code + R"(","port":)" + std::to_string(port) + R"(,"verifier":")" +
                           verifier + R"("})";
  auto exchanged = site.Post("/api/auth/exchange", body, "application/json");
  if (!exchanged || exchanged->status != 200) return std::nullopt;
  std::string line = exchanged->body;
  if (!line.ends_with('\n')) line += '\n';
  return line;
}

}  // namespace bench
