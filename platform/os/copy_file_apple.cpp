#include <copyfile.h>
#include <sys/clonefile.h>

#include "platform/os/copy_file.hpp"

namespace os {

// clonefile() wants a path that does not exist yet; the file here is already open, so the
// kernel copies the data (APFS clones what it can for fcopyfile as well).
bool copy_whole_file(int in, int out, std::uint64_t) { return ::fcopyfile(in, out, nullptr, COPYFILE_DATA) == 0; }

bool share_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::clonefile(from.c_str(), to.c_str(), CLONE_NOFOLLOW) == 0;
}

}  // namespace os
