#pragma once
// The world status and news documents as served: read from their files whenever those change
// (so they can be edited while the service runs), checked by the launcher's rules, and the last
// good text kept when a change breaks them. Thread-safe.
#include <sys/types.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace service {

class HubDocument {
 public:
  using Rules = Result<void, std::string> (*)(std::string_view);
  HubDocument(std::filesystem::path file, Rules rules);

  // The last good text; nothing while none has been seen. A change that breaks the rules is
  // logged once, with the reason.
  std::optional<std::string> current();

 private:
  // What tells a changed file: another inode after a rename, or a new size or time after a write.
  struct Seen {
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modified = 0, changed = 0;
    bool operator==(const Seen&) const = default;
  };
  Seen look() const;
  void reload(const Seen& seen);

  std::filesystem::path file_;
  Rules rules_;
  std::mutex mutex_;
  std::optional<Seen> seen_;
  std::optional<std::string> good_;
};

struct HubDocuments {
  HubDocuments(std::filesystem::path status_file, std::filesystem::path news_file);
  HubDocument status, news;
};

}  // namespace service
