/*
 * Seeded random text fills a bundle tree, scenario closures edit copies of that tree, and two
 * measures compare an edited copy with the first release. The same seed gives the same bytes on
 * each run, so byte counts can be compared between runs. The first release must be filled before a
 * scenario runs, because the edits read and overwrite files at paths and sizes fixed there. A
 * scenario reports a failed write or a file that is too short by returning false, while failing
 * std::filesystem calls throw.
 */
#include "delta_bundles.hpp"

#include <zlib.h>
#include <zstd.h>

#include <fstream>
#include <random>
#include <set>

#include "platform/crypto.hpp"

namespace bench {
namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t pack_size = 20u << 20;
const char* const packs[] = {"world.pak", "textures.pak", "sounds.pak", "music.pak"};

// A file that can't be opened reads as an empty string, which the length checks in replace_part
// and edit_quest turn into false.
std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool write_all(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Game data that compresses about as real packs do: records of words, numbers and noise.
std::string game_data(std::uint64_t size, std::uint64_t seed) {
  static const char* const words[] = {"wand", "owl", "spell", "tower", "rune", "potion", "robe", "scroll",
                                      "ember", "frost", "lantern", "grove", "mirror", "raven", "crystal", "moon"};
  std::mt19937_64 random(seed);
  std::string out;
  // A record is at most 78 bytes (six words of up to 7 letters with spaces, 5 digits, a newline,
  // 24 noise bytes), so the overshoot of the last one fits the spare 256 without reallocating.
  out.reserve(size + 256);
  while (out.size() < size) {
    for (int i = 0; i < 6; ++i) {
      out += words[random() % 16];
      out += ' ';
    }
    out += std::to_string(random() % 100000);
    out += '\n';
    for (int i = 0; i < 24; ++i) out += static_cast<char>(random());
  }
  // The last record is cut off here, so the result has exactly the size asked for.
  out.resize(size);
  return out;
}

// Overwrites in place and keeps the file's length, so the bytes after the spot stay at their
// offsets.
bool replace_part(const fs::path& file, std::uint64_t at, const std::string& with) {
  std::string bytes = read_all(file);
  if (at + with.size() > bytes.size()) return false;
  bytes.replace(at, with.size(), with);
  return write_all(file, bytes);
}

// Each directory holds 250 files: 1042 / 250 gives quests/4/quest-1042.txt, the path the one-file
// scenario spells out by hand.
fs::path quest(const fs::path& app, int i) {
  char name[32];
  std::snprintf(name, sizeof name, "quest-%04d.txt", i);
  return app / "Contents/Resources/quests" / std::to_string(i / 250) / name;
}

// A small edit of the kind a text fix makes: a few words at a spot of the file.
bool edit_quest(const fs::path& app, int i) {
  const fs::path file = quest(app, i);
  std::string bytes = read_all(file);
  // From 256 bytes up the edit never runs past the end: the furthest spot is 5 * (256 / 7) = 180,
  // and the words take at most 28 bytes.
  if (bytes.size() < 256) return false;
  const std::string words = "the owl flies at dawn (" + std::to_string(i) + ")";
  bytes.replace((bytes.size() / 7) * static_cast<std::size_t>(1 + i % 5), words.size(), words);
  return write_all(file, bytes);
}

}  // namespace

bool fill_first_release(const fs::path& app, const fs::path& library) {
  const fs::path resources = app / "Contents/Resources";
  std::uint64_t seed = 100;
  for (const char* name : packs)
    if (!write_all(resources / "packs" / name, game_data(pack_size, ++seed))) return false;
  std::mt19937_64 random(7);
  for (int i = 0; i < small_files; ++i) {
    if (!write_all(quest(app, i), game_data(1024 + random() % (19 << 10), 1000 + i))) return false;
  }
  if (!write_all(resources / "art/banner.pak", game_data(3u << 20, 80))) return false;
  fs::create_directories((app / library_v1).parent_path());
  // Without an overwrite option this throws if the library is already there, so a bundle can be
  // filled only once.
  fs::copy_file(library, app / library_v1);
  return true;
}

std::vector<Scenario> scenarios(const std::optional<fs::path>& rebuilt) {
  std::vector<Scenario> out;
  out.push_back({"one-file", [](const fs::path& app) {
                   return write_all(app / "Contents/Resources/quests/4/quest-1042.txt",
                                    game_data(3000, 77) + "the owl flies at dawn\n");
                 },
                 false, 3.0});
  out.push_back({"insert-64k", [](const fs::path& app) {
                   const fs::path file = app / "Contents/Resources/packs/world.pak";
                   std::string bytes = read_all(file);
                   // The second half of the pack moves by 64 KiB, so fixed 1 MiB chunks stop
                   // matching from there: 10 of the 21 new chunks are still known and 11 are not.
                   bytes.insert(bytes.size() / 2, game_data(64 << 10, 78));
                   return write_all(file, bytes);
                 },
                 false, 3.0});
  // The closure keeps its own copy of the path, since it runs after this function has returned.
  if (rebuilt)
    out.push_back({"rebuilt-exe",
                   [exe = *rebuilt](const fs::path& app) {
                     const fs::path target = app / "Contents/MacOS/quillmere";
                     fs::copy_file(exe, target, fs::copy_options::overwrite_existing);
                     return true;
                   },
                   true});
  out.push_back({"many-small", [](const fs::path& app) {
                   // Two in five of the small files, each with a few words changed.
                   for (int i = 0; i < small_files; ++i)
                     if (i % 5 < 2 && !edit_quest(app, i)) return false;
                   return true;
                 }});
  out.push_back({"scattered", [](const fs::path& app) {
                   // A few hundred files through the whole bundle: small ones, and a spot in
                   // each pack.
                   for (int i = 3; i < small_files; i += 17)
                     if (!edit_quest(app, i)) return false;
                   // The same 2000 bytes go into each pack at offset 6990506, inside its seventh 1
                   // MiB chunk, so one fixed chunk per pack changes.
                   for (const char* name : packs)
                     if (!replace_part(app / "Contents/Resources/packs" / name, pack_size / 3, game_data(2000, 81)))
                       return false;
                   return true;
                 }});
  out.push_back({"renamed-lib", [](const fs::path& app) {
                   // A new version of the library: its name and a few of its bytes change.
                   fs::rename(app / library_v1, app / library_v2);
                   return replace_part(app / library_v2, 4096, "libspell 1.4.3 (build 2291)");
                 }});
  out.push_back({"resource-only", [](const fs::path& app) {
                   // Same size as the first banner but another seed, so the content is replaced as
                   // a whole.
                   return write_all(app / "Contents/Resources/art/banner.pak", game_data(3u << 20, 79));
                 }});
  return out;
}

std::uint64_t fixed_chunk_bytes(const fs::path& from, const fs::path& to) {
  constexpr std::size_t chunk = 1 << 20;
  auto chunks_of = [&](const fs::path& root, const std::function<void(std::string_view)>& each) {
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      // is_regular_file follows links, so the symlink test keeps a linked file from being counted
      // a second time.
      if (!e.is_regular_file() || e.is_symlink()) continue;
      const std::string bytes = read_all(e.path());
      for (std::size_t at = 0; at < bytes.size(); at += chunk)
        each(std::string_view(bytes).substr(at, chunk));
    }
  };
  // Digests are pooled over all files, so a chunk counts as installed whatever its file or offset:
  // a renamed file costs only its index bytes.
  std::set<std::string> installed;
  chunks_of(from, [&](std::string_view c) { installed.insert(crypto::sha256_hex(c)); });
  std::uint64_t fetched = 0;
  // Sized for the worst case of a full chunk, so one buffer serves every call.
  std::vector<char> out(ZSTD_compressBound(chunk));
  chunks_of(to, [&](std::string_view c) {
    fetched += 32;
    if (installed.contains(crypto::sha256_hex(c))) return;
    fetched += ZSTD_compress(out.data(), out.size(), c.data(), c.size(), 3);
  });
  return fetched;
}

Changed changed_files(const fs::path& from, const fs::path& to) {
  Changed out;
  for (const auto& e : fs::recursive_directory_iterator(to)) {
    if (!e.is_regular_file() || e.is_symlink()) continue;
    // Files are matched by relative path, so a renamed one counts in full even if its bytes are
    // unchanged; files missing from `to` add nothing.
    const fs::path before = from / fs::relative(e.path(), to);
    const std::string bytes = read_all(e.path());
    std::error_code ec;
    if (fs::is_regular_file(before, ec) && read_all(before) == bytes) continue;
    std::vector<char> z(ZSTD_compressBound(bytes.size()));
    out.zstd += ZSTD_compress(z.data(), z.size(), bytes.data(), bytes.size(), 12);
    // compress2 takes the buffer's capacity in `length` and leaves the compressed size there, so
    // it is set anew for each file.
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<Bytef> d(length);
    if (compress2(d.data(), &length, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()), 6) ==
        Z_OK)
      out.deflate += length;
  }
  return out;
}

}  // namespace bench
