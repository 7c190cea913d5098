#include "service/hub_documents.hpp"

#include <sys/stat.h>

#include <cstdio>

#include "service/files.hpp"
#include "service/hub_rules.hpp"

namespace service {
namespace {

long long nanoseconds(const timespec& t) { return t.tv_sec * 1'000'000'000LL + t.tv_nsec; }

}  // namespace

HubDocument::HubDocument(std::filesystem::path file, Rules rules) : file_(std::move(file)), rules_(rules) {}

std::optional<std::string> HubDocument::current() {
  std::lock_guard lock(mutex_);
  Seen seen = look();
  if (seen_ != seen) reload(seen);
  return good_;
}

HubDocument::Seen HubDocument::look() const {
  struct stat st {};
  if (::stat(file_.c_str(), &st) != 0) return Seen{};
  return Seen{true, st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

// The file is looked at before it is read: a change during the read shows as another change
// next time, so the newest text is never missed.
void HubDocument::reload(const Seen& seen) {
  seen_ = seen;
  Result<void, std::string> checked;
  // One byte over the limit is enough to tell an oversized file.
  auto text = seen.present ? read_file(file_, hub_document_limit + 1) : std::nullopt;
  if (!seen.present)
    checked = fail("it is missing");
  else if (!text)
    checked = fail("it cannot be read, or is over " + std::to_string(hub_document_limit) + " bytes");
  else
    checked = rules_(*text);
  if (checked) {
    if (good_ && *good_ != *text) std::fprintf(stderr, "quillmere-service: serving the new %s\n", file_.c_str());
    good_ = std::move(text);
    return;
  }
  std::fprintf(stderr, "quillmere-service: %s is not served: %s; %s\n", file_.c_str(), checked.error().c_str(),
               good_ ? "the last good one stays" : "nothing is served until it is fixed");
}

HubDocuments::HubDocuments(std::filesystem::path status_file, std::filesystem::path news_file)
    : status(std::move(status_file), check_status), news(std::move(news_file), check_news) {}

}  // namespace service
