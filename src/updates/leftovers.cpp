#include "updates/leftovers.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>

#include "platform/crypto.hpp"

namespace updates {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view stage_prefix = ".quillmere-update-";
constexpr std::string_view temp_suffix = ".part";

std::string random_part() {
  std::array<std::uint8_t, 4> bytes{};
  if (!crypto::random_bytes(bytes)) {
    // Without the random source the clock still tells two runs apart.
    auto now = std::chrono::system_clock::now().time_since_epoch().count();
    for (auto& b : bytes) b = static_cast<std::uint8_t>(now), now >>= 8;
  }
  return crypto::hex(bytes);
}

bool all_of(std::string_view text, std::string_view allowed) {
  return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
}

// "<pid>" or "<pid>-<hex>", as this and earlier launchers wrote them.
bool is_tag(std::string_view text) {
  auto dash = text.find('-');
  if (dash == std::string_view::npos) return all_of(text, "0123456789");
  return all_of(text.substr(0, dash), "0123456789") && all_of(text.substr(dash + 1), "0123456789abcdef");
}

bool is_stage_name(std::string_view name) {
  return name.starts_with(stage_prefix) && is_tag(name.substr(stage_prefix.size()));
}

bool is_temp_name(std::string_view name) {
  if (!name.ends_with(temp_suffix)) return false;
  name.remove_suffix(temp_suffix.size());
  auto dot = name.rfind('.');
  return dot != std::string_view::npos && dot > 0 && is_tag(name.substr(dot + 1));
}

template <typename Wanted>
void remove_matching(const fs::path& folder, Wanted wanted) {
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (wanted(it->path().filename().string(), *it)) remove_tree(it->path());
  }
}

}  // namespace

std::string process_tag() {
  static const std::string random = random_part();
  return std::to_string(::getpid()) + "-" + random;
}

void remove_stale_stages(const fs::path& folder) {
  remove_matching(folder, [](const std::string& name, const fs::directory_entry&) { return is_stage_name(name); });
}

void remove_stale_temporaries(const fs::path& folder) {
  remove_matching(folder, [](const std::string& name, const fs::directory_entry& entry) {
    std::error_code ec;
    return is_temp_name(name) && entry.is_regular_file(ec) && !entry.is_symlink(ec);
  });
}

void remove_tree(const fs::path& path) {
  std::error_code ec;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    ::chmod(path.c_str(), (st.st_mode & 07777) | S_IRWXU);
    // Each folder is opened up as it is met, before the walk goes into it.
    for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (::lstat(it->path().c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        ::chmod(it->path().c_str(), (st.st_mode & 07777) | S_IRWXU);
    }
  }
  fs::remove_all(path, ec);
}

}  // namespace updates
