// Download, verify and install of a 128 MiB artifact over loopback HTTPS, next to curl writing
// the same file plus sha256sum of it, and the parts of an install on their own. The server streams
// the file from disk in a child process, so the peak RSS reported is the client's alone.
#include <benchmark/benchmark.h>

#include <httplib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "dev_paths.hpp"
#include "platform/crypto.hpp"
#include "service/artifact_stream.hpp"
#include "updates/artifact.hpp"
#include "updates/client.hpp"
#include "updates/atomic_write.hpp"
#include "jobs/job.hpp"

#include <openssl/evp.h>

// Measures an install against curl plus sha256sum, and its separate parts, over a local HTTPS
// server. main writes a random artifact, forks the server, learns its port through a pipe and only
// then runs the benchmarks, which build their requests from the shared origin, digest and ticket.
// Three of them leave mean times in globals, from which main prints ratios at the end. The
// artifact and its digest must exist before the fork, because the child works on its own copy of
// these globals. POSIX leaves the declaration of environ to the program.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// A whole number of MiB (128 x 1,048,576), so the block-wise writing in make_artifact ends on
// exactly this size.
constexpr std::uint64_t artifact_size = 134'217'728;
const std::string ticket(64, 'b');

fs::path work_dir;
fs::path source_file;
std::string digest;
std::string origin;
pid_t server_pid = -1;

// Zero means the benchmark did not run or stopped with an error, since each is assigned only after
// its loop completes; main leaves out the figures that depend on it.
double install_seconds = 0, baseline_seconds = 0, sha_seconds = 0;
long peak_rss_kib = 0;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void make_artifact() {
  std::vector<std::uint64_t> block(1 << 17);  // 1 MiB
  // The fixed seed gives the same bytes, and so the same digest, on every run.
  std::mt19937_64 random(42);
  crypto::Sha256 sha;
  std::ofstream out(source_file, std::ios::binary);
  // Each pass adds 131,072 words of 8 bytes, 1 MiB, so 128 passes fill the file. Hashing the same
  // block as it is written avoids reading the file back.
  for (std::uint64_t written = 0; written < artifact_size; written += block.size() * 8) {
    for (auto& word : block) word = random();
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(block.data()), block.size() * 8);
    sha.update(bytes);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  digest = sha.hex();
}

// Child process: serve the file by its digest with the service's own streaming.
[[noreturn]] void serve(int port_pipe) {
  httplib::SSLServer server(dev::server_pem, dev::server_key);
  const std::string path = "/releases/" + digest + ".bin";
  server.Get(path, [](const httplib::Request& req, httplib::Response& res) {
    // Every client here, curl included, has to send this header, or the benchmark ends with an
    // error instead of timing a short reply.
    if (req.get_header_value("Authorization") != "Bearer " + ticket) {
      res.status = 403;
      return;
    }
    service::stream_file(req, res, ::open(source_file.c_str(), O_RDONLY | O_CLOEXEC), artifact_size, digest);
  });
  // Binding comes before the port is reported, so the parent never hears of a port that is not yet
  // held. A failed bind gives a negative number, which the parent rejects.
  int port = server.bind_to_any_port("127.0.0.1");
  if (::write(port_pipe, &port, sizeof port) != sizeof port) _exit(1);
  ::close(port_pipe);
  // Blocks for the rest of the run; main ends the child with SIGTERM.
  server.listen_after_bind();
  _exit(0);
}

// Linux keeps a resident high-water mark per process that "5" in clear_refs resets.
void reset_peak_resident() { std::ofstream("/proc/self/clear_refs") << "5"; }

long peak_resident_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Reached only if the status file has no such line. Linux gives this in KiB too, but it covers
  // the whole life of the process.
  return usage.ru_maxrss;
}

// Runs a program found on PATH and waits for it. Gives its exit code, or -1 if it could not be
// started or was ended by a signal, so callers need only compare with 0.
int run(std::vector<std::string> args) {
  std::vector<char*> argv;
  // The pointers refer into args, which is held by value and left unchanged until the child has
  // been waited for.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A service client for the bench's own server, trusting the development CA.
Result<net::ServiceClient> bench_client() {
  Settings settings;
  // The origin is known only once the server has reported its port, so clients are made inside the
  // benchmarks and not as globals.
  settings.service_origin = origin;
  settings.trust_root = read_file(dev::ca_pem);
  return updates::client(settings);
}

void BM_DownloadVerifyInstall(benchmark::State& state) {
  auto client = bench_client();
  if (!client) return state.SkipWithError("client");
  const updates::Artifact artifact{digest, artifact_size};
  const fs::path root = work_dir / "root";
  fs::create_directories(root);
  auto [events, progress] = channel::make<updates::Event>();
  double total = 0;
  reset_peak_resident();  // the peak of the installs alone, not of the benchmarks before
  for (auto _ : state) {
    // Each pass starts without the installed file. The removal and the draining of events lie
    // outside the total used for the ratios, though inside the time the library reports.
    fs::remove(updates::artifact_path(artifact, root));
    auto start = std::chrono::steady_clock::now();
    auto installed = updates::install(artifact, root, *client, ticket, events);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!installed) return state.SkipWithError(installed.error());
    // Empties the channel after each install, so progress events do not pile up over the
    // iterations and count towards the peak memory.
    while (std::holds_alternative<updates::Event>(progress.try_recv())) {
    }
  }
  install_seconds = total / static_cast<double>(state.iterations());
  // Read straight after the loop, to pair with the reset before it.
  peak_rss_kib = peak_resident_kib();
  state.SetBytesProcessed(static_cast<std::int64_t>(artifact_size * state.iterations()));
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib) / 1024.0;
}

void BM_CurlThenSha256sum(benchmark::State& state) {
  const fs::path out = work_dir / "curl.bin";
  double total = 0;
  for (auto _ : state) {
    fs::remove(out);
    auto start = std::chrono::steady_clock::now();
    int fetched = run({"curl", "-sS", "--fail", "--cacert", dev::ca_pem, "-H", "Authorization: Bearer " + ticket, "-o",
                       out.string(), origin + "/releases/" + digest + ".bin"});
    // Checks curl.bin against the list main wrote. The two programs run one after the other, so
    // the baseline is the sum of both.
    int hashed = run({"sha256sum", "--quiet", "-c", (work_dir / "digest.txt").string()});
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (fetched != 0 || hashed != 0) return state.SkipWithError("curl or sha256sum failed");
  }
  baseline_seconds = total / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(artifact_size * state.iterations()));
}

// The parts of an install on their own: SHA-256 of the whole artifact in memory (OpenSSL EVP,
// the CPU's limit), the TLS receive alone, the download into memory with its digest check, and
// the atomic write (the disk's share).
std::vector<std::uint8_t> artifact_bytes() {
  std::ifstream in(source_file, std::ios::binary);
  std::vector<std::uint8_t> bytes(artifact_size);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

void BM_Sha256Limit(benchmark::State& state) {
  // Loaded before the loop, so reading from disk is not part of the hashing time.
  const auto bytes = artifact_bytes();
  double total = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), out, &length, EVP_sha256(), nullptr);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(out);
  }
  sha_seconds = total / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(artifact_size * state.iterations()));
}

void BM_DownloadOnly(benchmark::State& state) {
  auto client = bench_client();
  if (!client) return state.SkipWithError("client");
  const updates::Artifact artifact{digest, artifact_size};
  auto [events, progress] = channel::make<updates::Event>();
  for (auto _ : state) {
    auto bytes = updates::download(artifact, *client, ticket, events, "bench");
    if (!bytes) return state.SkipWithError(bytes.error());
    while (std::holds_alternative<updates::Event>(progress.try_recv())) {
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(artifact_size * state.iterations()));
}

// The TLS receive alone: the same GET with every chunk dropped, the floor of any download.
void BM_ReceiveOnly(benchmark::State& state) {
  auto client = bench_client();
  if (!client) return state.SkipWithError("client");
  const std::string url = origin + "/releases/" + digest + ".bin";
  for (auto _ : state) {
    std::uint64_t received = 0;
    auto read = updates::get(*client, url, ticket, [&](std::span<const std::uint8_t> chunk) -> Result<void> {
      received += chunk.size();
      return {};
    });
    // The byte count catches a body of the wrong length, which would otherwise pass as a fast
    // receive.
    if (!read || received != artifact_size) return state.SkipWithError("receive");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(artifact_size * state.iterations()));
}

void BM_AtomicWrite(benchmark::State& state) {
  const auto bytes = artifact_bytes();
  const fs::path file = work_dir / "written.bin";
  for (auto _ : state) {
    fs::remove(file);
    if (!updates::atomic_write(file, bytes, true)) return state.SkipWithError("atomic_write");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(artifact_size * state.iterations()));
}

// Real time is needed because much of the work happens in other processes or in waiting, which
// this process's CPU time would miss. Five fixed iterations keep the library from choosing its own
// count for such long passes.
BENCHMARK(BM_Sha256Limit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ReceiveOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_DownloadOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_AtomicWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CurlThenSha256sum)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_DownloadVerifyInstall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  // The process id keeps the folders of simultaneous runs apart.
  work_dir = fs::temp_directory_path() / ("quillmere-download-bench-" + std::to_string(::getpid()));
  fs::create_directories(work_dir);
  source_file = work_dir / "artifact.bin";
  make_artifact();
  // The format sha256sum -c reads: digest, two spaces, path. The path must be the one the curl
  // benchmark writes to.
  std::ofstream(work_dir / "digest.txt") << digest << "  " << (work_dir / "curl.bin").string() << "\n";

  // The server is forked before any thread exists in this process.
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return 1;
  server_pid = ::fork();
  if (server_pid == 0) {
    ::close(pipe_fds[0]);
    // Never returns: the child leaves through _exit, so it does not run on into the benchmarks or
    // the cleanup below.
    serve(pipe_fds[1]);
  }
  ::close(pipe_fds[1]);
  int port = 0;
  // Waits for the child's port. With the parent's write end closed, a child that dies early makes
  // this read return 0 instead of blocking for ever.
  if (::read(pipe_fds[0], &port, sizeof port) != sizeof port || port <= 0) return 1;
  ::close(pipe_fds[0]);
  origin = "https://127.0.0.1:" + std::to_string(port);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  ::kill(server_pid, SIGTERM);
  ::waitpid(server_pid, nullptr, 0);
  // Only after the server has been waited for, as it streams from this folder.
  fs::remove_all(work_dir);

  // Needs both the install and the curl benchmark, so a filtered run may print no summary. The
  // targets are only printed and do not affect the exit code.
  if (install_seconds > 0 && baseline_seconds > 0) {
    // Above 1 the install is faster: 1.0 s for curl and sha256sum against 0.8 s gives 1.25.
    double ratio = baseline_seconds / install_seconds;
    // KiB and bytes are both brought to MiB: a peak of 196,608 KiB is 192 MiB, less 128 for the
    // artifact leaves 64, just within the target.
    double over_mib = static_cast<double>(peak_rss_kib) / 1024.0 - static_cast<double>(artifact_size) / (1 << 20);
    std::printf("throughput vs curl + sha256sum: %.3f (target >= 0.8)\n", ratio);
    if (sha_seconds > 0)
      std::printf("time vs OpenSSL SHA-256 of the same bytes: %.2f (target <= 2)\n", install_seconds / sha_seconds);
    std::printf("peak RSS: %.1f MiB, %.1f MiB over the artifact size (target <= 64)\n",
                static_cast<double>(peak_rss_kib) / 1024.0, over_mib);
  }
  return 0;
}
