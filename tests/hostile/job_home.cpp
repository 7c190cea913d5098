/*
 * Points a job's service and sign-in at one test origin, runs it to its end as text, and
 * fingerprints a folder so that listings taken before and after the job can be compared with ==.
 */
#include "job_home.hpp"

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <variant>

#include "platform/crypto.hpp"
#include "jobs/run.hpp"

namespace hostile {

Settings service_settings(const std::string& origin) {
  Settings settings = build_settings();
  settings.service_origin = origin;
  settings.signin_origin = origin;
  return settings;
}

Listing listing(const fs::path& folder) {
  Listing out;
  std::error_code ec;
  // A missing folder or a failed step ends the walk without throwing; the entries gathered so far
  // are returned.
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::string name = fs::relative(it->path(), folder).string();
    // lstat describes the link itself, so a link is recorded by its target text and its target is
    // never read.
    struct stat st {};
    ::lstat(it->path().c_str(), &st);
    if (S_ISLNK(st.st_mode)) {
      out[name] = "link " + fs::read_symlink(it->path()).string();
    } else if (S_ISDIR(st.st_mode)) {
      out[name] = "dir";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      // The mode is printed in decimal: permissions 0644 appear as 420.
      out[name] = "file " + crypto::sha256_hex(bytes.str()) + " " + std::to_string(st.st_mode & 07777);
    }
  }
  return out;
}

std::string update_job(const Settings& settings) {
  auto [events, receiver] = channel::make<updates::Event>();
  updates::Resume resume{{"Merlin_7", std::string(64, 'a')}};
  auto outcome = updates::run(std::move(resume), events, settings);
  if (!outcome) return outcome.error();
  if (std::holds_alternative<updates::Ready>(*outcome)) return "Ready";
  if (std::holds_alternative<updates::Quit>(*outcome)) return "Quit";
  return "another final event";
}

}  // namespace hostile
