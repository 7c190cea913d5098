// What making a new bundle durable before its swap costs: the delta section's bundle (packs, a
// library, thousands of small files and a large executable, about 131 MiB) written afresh as an
// unpacked zip is, then flushed as the install does, and for comparison with one fsync per file
// after another. Each measurement writes the bundle anew, so the flush finds it all unwritten.
//   durable_bench EXECUTABLE LIBRARY [FOLDER]
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "../report/delta_bundles.hpp"
#include "platform/os/durable.hpp"

namespace fs = std::filesystem;

namespace {

double seconds_of(const std::function<bool()>& work, bool& ok) {
  const auto start = std::chrono::steady_clock::now();
  ok = work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool write_bundle(const fs::path& app, const fs::path& executable, const fs::path& library) {
  fs::remove_all(app);
  fs::create_directories(app / "Contents/MacOS");
  fs::copy_file(executable, app / "Contents/MacOS/quillmere");
  return bench::fill_first_release(app, library);
}

bool fsync_one_by_one(const fs::path& app) {
  for (const auto& entry : fs::recursive_directory_iterator(app)) {
    int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) return false;
    ::close(fd);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: durable_bench EXECUTABLE LIBRARY [FOLDER]\n");
    return 2;
  }
  const fs::path folder = argc > 3 ? fs::path(argv[3]) : fs::current_path();
  const fs::path app = folder / "durable-bench/Quillmere.app";
  std::uint64_t bytes = 0, files = 0;
  bool ok = false;
  const double write = seconds_of([&] { return write_bundle(app, argv[1], argv[2]); }, ok);
  if (!ok) return 1;
  for (const auto& entry : fs::recursive_directory_iterator(app))
    if (entry.is_regular_file()) ++files, bytes += entry.file_size();
  ::sync();
  std::printf("bundle: %llu files, %.1f MiB, written in %.0f ms\n", static_cast<unsigned long long>(files),
              static_cast<double>(bytes) / (1 << 20), write * 1000);
  for (int round = 0; round < 3; ++round) {
    if (!write_bundle(app, argv[1], argv[2])) return 1;
    const double durable = seconds_of([&] { return os::make_durable(app); }, ok);
    if (!ok) return 1;
    if (!write_bundle(app, argv[1], argv[2])) return 1;
    const double serial = seconds_of([&] { return fsync_one_by_one(app); }, ok);
    if (!ok) return 1;
    std::printf("make_durable %.0f ms, fsync file after file %.0f ms\n", durable * 1000, serial * 1000);
  }
  fs::remove_all(app.parent_path());
  return 0;
}
