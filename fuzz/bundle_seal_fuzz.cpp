// The bundle seal check on a bundle tree and a listing, both from the input. The harness signs
// the listing with the build tree's development bundle key, so the fuzzer gets past the
// signature to the listing and the comparison. Input: lines describing the tree, "--", then the
// bytes of Seal.json:
//   f PATH MODE TEXT   a file (mode in octal) holding TEXT
//   d PATH             a folder
//   l PATH TARGET      a symbolic link
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "dev_paths.hpp"
#include "fuzz_support.hpp"
#include "platform/bundle/seal.hpp"

namespace fs = std::filesystem;

namespace {

std::string_view next_word(std::string_view& line) {
  std::size_t space = line.find(' ');
  std::string_view word = line.substr(0, space);
  line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
  return word;
}

// The harness itself must never write outside the bundle: relative paths without "." or ".."
// parts, through real folders only.
bool safe_parent(const fs::path& bundle, std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos) return false;
  fs::path at = bundle;
  fs::path relative(path);
  for (auto part = relative.begin(); part != relative.end(); ++part) {
    if (part->empty() || *part == "." || *part == "..") return false;
    if (std::next(part) == relative.end()) break;
    at /= *part;
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) {
      if (::mkdir(at.c_str(), 0755) != 0) return false;
    } else if (!S_ISDIR(st.st_mode)) {
      return false;
    }
  }
  return true;
}

void build_entry(const fs::path& bundle, std::string_view line) {
  std::string_view kind = next_word(line);
  std::string_view path = next_word(line);
  if (!safe_parent(bundle, path)) return;
  const fs::path where = bundle / path;
  if (kind == "d") {
    ::mkdir(where.c_str(), 0755);
  } else if (kind == "l") {
    ::symlink(std::string(line).c_str(), where.c_str());
  } else if (kind == "f") {
    unsigned mode = 0644;
    std::string_view octal = next_word(line);
    if (!octal.empty() && octal.size() <= 4 && octal.find_first_not_of("01234567") == std::string_view::npos)
      mode = std::stoul(std::string(octal), nullptr, 8) & 0777;
    int fd = ::open(where.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    (void)!::write(fd, line.data(), line.size());
    ::fchmod(fd, mode | 0400);
    ::close(fd);
  }
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto seed = fuzz::private_seed(dev::bundle_private);
  static const auto key = fuzz::public_key(dev::bundle_private);

  std::string_view input = fuzz::text_of(data, size);
  std::string_view tree, listing;
  if (input.starts_with("--\n")) {
    listing = input.substr(3);
  } else {
    std::size_t split = input.find("\n--\n");
    if (split == std::string_view::npos) return 0;
    tree = input.substr(0, split);
    listing = input.substr(split + 4);
  }

  const fs::path bundle = fuzz::fresh_scratch() / "Fuzz.app";
  fs::create_directory(bundle);
  while (!tree.empty()) {
    std::size_t end = tree.find('\n');
    build_entry(bundle, tree.substr(0, end));
    tree = end == std::string_view::npos ? std::string_view() : tree.substr(end + 1);
  }

  // The listing as given, signed.
  const fs::path seal = bundle / "Contents/_CodeSignature";
  std::error_code ec;
  if (fs::create_directories(seal, ec), !ec) {
    write_file(seal / "Seal.json", listing);
    write_file(seal / "Seal.sig", fuzz::sign(listing, dev::bundle_private));
  }
  if (bundle::seal::verify(bundle, key)) fuzz::require(fuzz::links_end_inside(bundle), "a sealed bundle's links stay inside");

  // Whatever tree the sealing tool accepts, the check accepts as it stands.
  if (bundle::seal::write(bundle, seed)) {
    fuzz::require(bundle::seal::verify(bundle, key), "a freshly sealed bundle verifies");
    fuzz::require(fuzz::links_end_inside(bundle), "a sealable bundle's links stay inside");
  }
  return 0;
}
