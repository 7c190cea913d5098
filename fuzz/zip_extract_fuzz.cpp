// A downloaded bundle archive unpacked into its staging folder.
#include <sys/stat.h>

#include <cstdint>
#include <fstream>

#include "fuzz_support.hpp"
#include "platform/bundle/extract.hpp"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& scratch = fuzz::fresh_scratch();
  const fs::path archive = scratch / "update.zip";
  const fs::path into = scratch / "stage";
  {
    std::ofstream out(archive, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  fs::create_directory(into);
  const bool extracted = bundle::extract_zip(archive, into) == bundle::Unzipped::done;

  // Nothing was written beside the staging folder, whatever the archive said.
  std::size_t beside = 0;
  for (const auto& entry : fs::directory_iterator(scratch)) {
    ++beside;
    fuzz::require(entry.path() == archive || entry.path() == into, "nothing written outside the stage");
  }
  fuzz::require(beside == 2, "archive and stage only");
  if (!extracted) return 0;

  // A stage that unpacked: every entry is a file, a folder or a link that ends inside it.
  for (auto it = fs::recursive_directory_iterator(into); it != fs::recursive_directory_iterator(); ++it) {
    struct stat st {};
    fuzz::require(::lstat(it->path().c_str(), &st) == 0, "entry readable");
    fuzz::require(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode), "only files, folders, links");
  }
  fuzz::require(fuzz::links_end_inside(into), "links end inside the stage");
  return 0;
}
