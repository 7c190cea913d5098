#pragma once
// The game bundles of the delta section: a 100+ MiB bundle with a large executable, big pack
// files, a versioned library and thousands of small files, and the changed forms real releases
// bring (one small file, 64 KiB inserted into a pack, a rebuilt executable, a renamed library,
// a replaced resource).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bench {

inline constexpr int small_files = 5000;
inline const std::string library_v1 = "Contents/Frameworks/libspell.1.4.2.dylib";
inline const std::string library_v2 = "Contents/Frameworks/libspell.1.4.3.dylib";

// Writes the content of the first release into the bundle `app` (made by the release tool
// with `executable`; sealed afterwards by the caller).
bool fill_first_release(const std::filesystem::path& app, const std::filesystem::path& library);

struct Scenario {
  std::string name;
  // Changes a copy of the first release into the scenario's release.
  std::function<bool(const std::filesystem::path& app)> change;
  bool executable_changes = false;
  double percent_target = 0;  // of the zip, when the scenario has one
};
// `rebuilt`: the executable of another commit of this project, when there is one.
std::vector<Scenario> scenarios(const std::optional<std::filesystem::path>& rebuilt);

// What fixed 1 MiB chunks of every file would fetch for `to` with `from` installed: each chunk
// whose digest the installed bundle does not hold, zstd-compressed on its own, plus the least
// index such a scheme needs (a 32-byte digest per chunk of `to`).
std::uint64_t fixed_chunk_bytes(const std::filesystem::path& from, const std::filesystem::path& to);

// The files of `to` that `from` does not hold as they are (changed or new), each compressed on
// its own: zstd at level 12, and deflate as the zip has them.
struct Changed {
  std::uint64_t zstd = 0, deflate = 0;
};
Changed changed_files(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace bench
