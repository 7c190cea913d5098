#include "platform/bundle/seal.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include "platform/crypto.hpp"
#include "platform/hex.hpp"
#include "platform/json.hpp"
#include "platform/os/atomic_file.hpp"
#include "platform/os/folder.hpp"
#include "platform/os/parallel.hpp"
#include "platform/os/regular_file.hpp"

namespace bundle::seal {
namespace {

namespace fs = std::filesystem;

constexpr const char* seal_folder = "Contents/_CodeSignature";
constexpr const char* listing_name = "Seal.json";
constexpr const char* signature_name = "Seal.sig";
constexpr std::size_t listing_limit = 16u << 20;

using enum Error;

struct Entry {
  bool link = false;
  unsigned mode = 0;
  std::string content;  // SHA-256 of a file, target of a link
  bool operator==(const Entry&) const = default;
};
using Listing = std::map<std::string, Entry>;

enum class Scan { ok, unsealable, unreadable };

// A relative link target that, resolved from the link's own folder, stays inside the bundle.
bool stays_inside(const std::string& link_path, const std::string& target) {
  if (target.empty() || target.front() == '/') return false;
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t slash; (slash = link_path.find('/', start)) != std::string::npos; start = slash + 1)
    parts.push_back(link_path.substr(start, slash - start));
  start = 0;
  while (start <= target.size()) {
    std::size_t slash = target.find('/', start);
    if (slash == std::string::npos) slash = target.size();
    std::string part = target.substr(start, slash - start);
    if (part == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  return true;
}

// The same question asked of the disk: a target that passes through another link of the bundle
// ("up/../x" beside up -> "..") can leave it although every part looks inside.
bool resolves_inside(const fs::path& root, const std::string& link_path, const std::string& target) {
  std::error_code ec;
  const fs::path base = fs::canonical(root, ec);
  if (ec) return false;
  const fs::path resolved = fs::weakly_canonical(root / fs::path(link_path).parent_path() / target, ec);
  if (ec) return false;
  return std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end()).first == base.end();
}

// The regular file's mode and SHA-256 (never through a link).
bool describe_file(const fs::path& path, std::vector<std::uint8_t>& buffer, Entry& entry) {
  auto fd = os::open_regular(path, os::Links::refuse);
  struct stat st {};
  if (!fd || ::fstat(fd->get(), &st) != 0) return false;
  auto digest = os::sha256_of(*fd, buffer);
  if (!digest) return false;
  entry = Entry{false, static_cast<unsigned>(st.st_mode & 07777), std::move(*digest)};
  return true;
}

// Regular files met by the walk, given their modes and digests once it is over.
using Unhashed = std::vector<std::pair<const std::string*, Entry*>>;

// Lists every file and link below root/rel (rel empty or ending in "/"), skipping the seal folder;
// regular files are listed without mode and digest, which hash_files fills in.
Scan walk(const fs::path& root, const std::string& rel, Listing& out, Unhashed& files) {
  auto entries = os::sorted_entries(rel.empty() ? root : root / rel);
  if (!entries) return Scan::unreadable;

  std::size_t before = out.size();
  for (const os::FolderEntry& item : *entries) {
    std::string path = rel + item.name;
    if (path == seal_folder) continue;
    using enum os::FolderEntry::Kind;
    if (item.kind == regular) {
      // A file that is something else by the time it is opened is refused there.
      auto at = out.emplace(path, Entry{}).first;
      files.emplace_back(&at->first, &at->second);
      continue;
    }
    struct stat st {};
    if (item.kind != folder && ::lstat((root / path).c_str(), &st) != 0) return Scan::unreadable;
    if (item.kind == folder || S_ISDIR(st.st_mode)) {
      Scan inner = walk(root, path + "/", out, files);
      if (inner != Scan::ok) return inner;
    } else if (S_ISREG(st.st_mode)) {
      auto at = out.emplace(path, Entry{}).first;
      files.emplace_back(&at->first, &at->second);
    } else if (S_ISLNK(st.st_mode)) {
      std::error_code lec;
      std::string target = fs::read_symlink(root / path, lec).string();
      if (lec) return Scan::unreadable;
      if (!stays_inside(path, target) || !resolves_inside(root, path, target)) return Scan::unsealable;
      out[path] = Entry{true, static_cast<unsigned>(st.st_mode & 07777), target};
    } else {
      return Scan::unsealable;
    }
  }
  // A folder is implied by what it holds, so an empty one (or a Contents holding only the seal)
  // cannot be described.
  if (!rel.empty() && out.size() == before) return Scan::unsealable;
  return Scan::ok;
}

// Thousands of small files: opened, described and hashed on several threads, as the cost is
// mostly system calls.
Scan hash_files(const fs::path& root, const Unhashed& files) {
  const std::size_t workers = os::file_workers();
  std::vector<std::vector<std::uint8_t>> buffers(workers, std::vector<std::uint8_t>(1 << 18));
  std::atomic<bool> unreadable{false};
  os::for_each_index(files.size(), workers, [&](std::size_t worker, std::size_t i) {
    if (unreadable.load(std::memory_order_relaxed)) return;
    if (!describe_file(root / *files[i].first, buffers[worker], *files[i].second)) unreadable = true;
  });
  return unreadable ? Scan::unreadable : Scan::ok;
}

// Every file and link of the bundle but the seal folder, with its digest or target.
Scan scan(const fs::path& root, Listing& out) {
  Unhashed files;
  if (Scan walked = walk(root, "", out, files); walked != Scan::ok) return walked;
  return hash_files(root, files);
}

std::string listing_text(const Listing& listing) {
  json::Ordered files = json::Ordered::array();
  for (const auto& [path, entry] : listing) {
    json::Ordered item = json::Ordered::object();
    item["path"] = path;
    item["kind"] = entry.link ? "link" : "file";
    item["mode"] = entry.mode;
    item[entry.link ? "target" : "sha256"] = entry.content;
    files.push_back(std::move(item));
  }
  json::Ordered doc = json::Ordered::object();
  doc["files"] = std::move(files);
  return json::write(doc);
}

bool canonical_path(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.back() == '/' || path.find('\0') != std::string::npos) return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string_view part(path.data() + start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = slash + 1;
  }
  std::string folder = std::string(seal_folder);
  return path != folder && !path.starts_with(folder + "/");
}

std::optional<Listing> parse_listing(std::string_view text) {
  auto doc = json::parse(text);
  if (!doc) return std::nullopt;
  auto files = json::field(*doc, "files");
  if (!files || !(*files)->is_array()) return std::nullopt;
  Listing listing;
  for (const json::Value& item : **files) {
    auto path = json::string_field(item, "path");
    auto kind = json::string_field(item, "kind");
    auto mode = json::u64_field(item, "mode");
    if (!path || !kind || !mode || *mode > 07777 || !canonical_path(*path)) return std::nullopt;
    Entry entry{*kind == "link", static_cast<unsigned>(*mode), {}};
    if (*kind == "file") {
      auto sha = json::string_field(item, "sha256");
      if (!sha || !hex::is_64_digits(*sha, hex::Case::lower)) return std::nullopt;
      entry.content = *sha;
    } else if (*kind == "link") {
      auto target = json::string_field(item, "target");
      if (!target || target->empty()) return std::nullopt;
      entry.content = *target;
    } else {
      return std::nullopt;
    }
    if (!listing.emplace(*path, std::move(entry)).second) return std::nullopt;
  }
  return listing;
}

std::optional<std::string> read_small_file(const fs::path& path, std::size_t limit) {
  auto bytes = os::read_regular(path, limit, os::Links::refuse);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

bool write_file(const fs::path& path, std::string_view bytes) { return os::atomic_write(path, bytes, false).has_value(); }

// The seal folder may hold nothing but the seal: what a killed run left there (a temporary, or
// the fixed names earlier tools wrote through) would break the seal about to be written.
void remove_leftovers(const fs::path& folder) {
  os::remove_temporaries(folder, os::Leftovers::of_ended_processes);
  for (const char* name : {"Seal.json.tmp", "Seal.sig.tmp"}) {
    struct stat st {};
    if (::lstat((folder / name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink((folder / name).c_str());
  }
}

std::optional<std::string> sign(const std::array<std::uint8_t, 32>& seed, std::string_view message) {
  EVP_PKEY* key = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size());
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  std::string signature(64, '\0');
  std::size_t length = signature.size();
  bool ok = key && ctx && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
            EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length,
                           reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1 &&
            length == 64;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(key);
  if (!ok) return std::nullopt;
  return signature;
}

// The seal folder is a real folder holding exactly the listing and the signature, both plain files.
bool seal_folder_intact(const fs::path& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  auto names = os::sorted_names(folder);
  if (names != std::vector<std::string>{listing_name, signature_name}) return false;
  for (const auto& name : *names)
    if (::lstat((folder / name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return true;
}

}  // namespace

const char* describe(Error error) {
  switch (error) {
    case unreadable: return "The bundle cannot be read.";
    case unsealable: return "The bundle holds an entry that a seal cannot describe.";
    case unwritable: return "The seal cannot be written.";
    case unusable_key: return "The signing key cannot be used.";
  }
  return "The bundle cannot be sealed.";
}

Result<void, Error> write(const fs::path& bundle_dir, const std::array<std::uint8_t, 32>& private_key) {
  if (!os::real_folder(bundle_dir) || !os::real_folder(bundle_dir / "Contents")) return fail(unreadable);
  Listing listing;
  switch (scan(bundle_dir, listing)) {
    case Scan::ok: break;
    case Scan::unsealable: return fail(unsealable);
    case Scan::unreadable: return fail(unreadable);
  }
  // A name or link target that is not UTF-8 cannot be written as JSON unchanged: reading the
  // listing back tells.
  std::string text = listing_text(listing);
  if (auto back = parse_listing(text); !back || *back != listing) return fail(unsealable);
  auto signature = sign(private_key, text);
  if (!signature) return fail(unusable_key);

  fs::path folder = bundle_dir / seal_folder;
  std::error_code ec;
  fs::create_directory(folder, ec);
  if (ec || !os::real_folder(folder)) return fail(unwritable);
  remove_leftovers(folder);
  if (!write_file(folder / listing_name, text) || !write_file(folder / signature_name, *signature))
    return fail(unwritable);
  return {};
}

bool verify(const fs::path& bundle_dir, const std::array<std::uint8_t, 32>& public_key) {
  if (!os::real_folder(bundle_dir) || !os::real_folder(bundle_dir / "Contents")) return false;
  fs::path folder = bundle_dir / seal_folder;
  if (!seal_folder_intact(folder)) return false;
  auto text = read_small_file(folder / listing_name, listing_limit);
  auto signature = read_small_file(folder / signature_name, 64);
  if (!text || !signature) return false;
  if (!crypto::ed25519_verify(public_key, crypto::bytes_of(*text), crypto::bytes_of(*signature))) return false;
  // The listing is read while the bundle is walked and hashed; each takes about as long.
  std::optional<Listing> listed;
  Listing present;
  Scan scanned = Scan::unreadable;
  os::side_by_side([&] { listed = parse_listing(*text); }, [&] { scanned = scan(bundle_dir, present); });
  if (!listed || scanned != Scan::ok) return false;
  return present == *listed;
}

}  // namespace bundle::seal
