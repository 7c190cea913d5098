#pragma once
// What the generated sources define: the painted pictures and the files of assets/data.
#include <cstddef>
#include <span>
#include <string_view>

namespace art::detail {

struct Blob {
  const unsigned char* bytes;
  std::size_t size;
};

struct DataFile {
  std::string_view name;  // path below assets/data, with '/' between folders
  Blob blob;
};

extern const Blob background_png, logo_png, icon_16, icon_32, icon_64;
extern const std::span<const DataFile> data_files;  // sorted by name

}  // namespace art::detail
