#pragma once
// The check after a zip is unpacked: entry by entry, a link may look harmless and still lead
// out through another link.
#include <filesystem>

namespace bundle {

// Every symbolic link below `root`, followed on the disk, ends inside `root`. False as well
// when the folder cannot be walked to the end.
bool links_stay_inside(const std::filesystem::path& root);

}  // namespace bundle
