// Reading the saved look: the appearance line's rules and which settings file is read.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "appearance/appearance.hpp"
#include "support/temp_dir.hpp"

namespace {

using appearance::Appearance;
namespace fs = std::filesystem;

// Checks how an `appearance=` line of text becomes nine numeric fields, and which settings file
// supplies that text. The table test hands strings straight to `parse`; the fixture tests write
// real files under a temporary HOME and call `look`, which finds and reads them by itself. HOME
// belongs to the whole process, so the fixture sets it before each test and puts it back
// afterwards. Input that can't be used is expected to give defaults from `parse` and `look`, not
// an error.
const Appearance DEFAULT{};
// The highest value accepted in each place. One more everywhere, `8,6,8,4,8,5,8,5,8`, is out of
// range and leaves all nine defaults.
const Appearance MAXIMUM{7, 5, 7, 3, 7, 4, 7, 4, 7};

// Sets the first field only, so comparing against the result also proves that the other eight kept
// their defaults.
Appearance skin(std::size_t value) {
  Appearance look;
  look.skin = value;
  return look;
}

struct ParseCase {
  const char* name;
  std::string text;
  Appearance expected;
};

// Pieces are judged one by one: a bad or empty piece keeps its own field's default and the pieces
// after it still count. `18446744073709551619` is 2^64 + 3, so a parser that wrapped around would
// read it as 3.
TEST(AppearanceParse, FieldsAndLines) {
  Appearance skin3_colour5 = skin(3);
  skin3_colour5.hair_colour = 5;
  // Only the skin differs from the defaults: the 4 and 5 of the earlier line must not survive into
  // the later one.
  Appearance later_line = skin(5);
  const ParseCase cases[] = {
      {"no file text", "", DEFAULT},
      {"empty value", "appearance=", DEFAULT},
      {"every maximum", "appearance=7,5,7,3,7,4,7,4,7", MAXIMUM},
      {"every limit", "appearance=8,6,8,4,8,5,8,5,8", DEFAULT},
      {"empty piece keeps its default", "appearance=3,,5", skin3_colour5},
      {"plus sign", "appearance=+3", skin(3)},
      {"leading zeros", "appearance=0003", skin(3)},
      {"minus sign", "appearance=-3", DEFAULT},
      {"leading space", "appearance= 3", DEFAULT},
      {"trailing space", "appearance=3 ", DEFAULT},
      {"lone plus", "appearance=+", DEFAULT},
      {"two plus signs", "appearance=++3", DEFAULT},
      {"decimal point", "appearance=3.0", DEFAULT},
      {"beyond 64 bits", "appearance=18446744073709551619", DEFAULT},
      {"largest 64-bit value is out of range", "appearance=18446744073709551615,3", [] {
         // 2^64 − 1 fits in 64 bits but exceeds the limit of 7, so the skin stays at its default
         // while the second piece is still read.
         Appearance a;
         a.hair_style = 3;
         return a;
       }()},
      {"tenth and later ignored", "appearance=1,1,1,1,1,1,1,1,1,9,x", Appearance{1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"bad piece leaves the others", "appearance=x,5,7,3,7,4,7,4,7", Appearance{2, 5, 7, 3, 7, 4, 7, 4, 7}},
      {"later line wins entirely", "appearance=3,4,5\nvolume=2\nappearance=5\n", later_line},
      {"capital A", "Appearance=3", DEFAULT},
      {"spaces before the prefix", "  appearance=3", DEFAULT},
      {"prefix inside another line", "name=appearance=3\n", DEFAULT},
      {"CRLF line ends", "volume=3\r\nappearance=3,,5\r\nname=x\r\n", skin3_colour5},
      {"last line without line feed", "volume=3\nappearance=4", skin(4)},
      {"carriage return without line feed stays", "appearance=4\r", DEFAULT},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(appearance::parse(c.text), c.expected) << c.name;
}

// A temporary HOME with the game's and the legacy settings folders.
class AppearanceFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = home_dir_.path();
    // Copied into a string because the later `setenv` may invalidate the pointer. If HOME was
    // unset the optional stays empty, which tells TearDown to unset it again.
    if (const char* old = std::getenv("HOME")) saved_home_ = old;
    ::setenv("HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_home_)
      ::setenv("HOME", saved_home_->c_str(), 1);
    else
      ::unsetenv("HOME");
  }
  fs::path folder(const char* name) const { return home_ / "Library" / "Application Support" / name; }
  // Replaces an earlier file for the same name. The stream is a temporary that closes at the end
  // of its statement, so the text is written out before the caller goes on to read it.
  fs::path write(const char* name, const std::string& text) const {
    fs::create_directories(folder(name));
    fs::path file = folder(name) / "settings.txt";
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  TempDir home_dir_{"look-home"};
  fs::path home_;
  std::optional<std::string> saved_home_;
};

TEST_F(AppearanceFiles, PathUnderHome) {
  auto path = appearance::settings_file("Quillmere");
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, home_ / "Library/Application Support/Quillmere/settings.txt");
}

TEST_F(AppearanceFiles, MissingHomeIsNotFound) {
  ::unsetenv("HOME");
  auto path = appearance::settings_file("Quillmere");
  // `error()` may be read only when there is no value, so this check has to end the test first.
  ASSERT_FALSE(path);
  EXPECT_EQ(path.error(), std::make_error_code(std::errc::no_such_file_or_directory));
  EXPECT_EQ(appearance::look(), DEFAULT);
}

TEST_F(AppearanceFiles, GameFolderWins) {
  write("Quillmere", "appearance=3\n");
  write("Brackenmoor", "appearance=4\n");
  EXPECT_EQ(appearance::look(), skin(3));
}

TEST_F(AppearanceFiles, LegacyFolderOnlyWhileGameFileIsAbsent) {
  write("Brackenmoor", "appearance=4\n");
  // Calling `look` twice in one test also proves that it reads the files afresh instead of
  // remembering the first answer.
  EXPECT_EQ(appearance::look(), skin(4));
  // A game file without an appearance line still counts: defaults, not the legacy look.
  write("Quillmere", "volume=3\n");
  EXPECT_EQ(appearance::look(), DEFAULT);
}

TEST_F(AppearanceFiles, NothingAnywhereGivesDefaults) { EXPECT_EQ(appearance::look(), DEFAULT); }

// The legacy file holds a valid 4 throughout, so a wrong fallback would show up as skin 4.
TEST_F(AppearanceFiles, UnreadableGameFileDoesNotFallBack) {
  write("Brackenmoor", "appearance=4\n");
  fs::path game = write("Quillmere", "appearance=3\xff\n");  // not UTF-8
  EXPECT_EQ(appearance::look(), DEFAULT);

  // The path must be freed first, since neither `create_directory` nor `mkfifo` replaces what is
  // already there.
  fs::remove(game);
  fs::create_directory(game);  // a folder where the file should be
  EXPECT_EQ(appearance::look(), DEFAULT);

  fs::remove(game);
  // Opening a FIFO for reading normally waits for a writer, and none comes here: a blocking `look`
  // would hang the test, not fail it.
  ASSERT_EQ(::mkfifo(game.c_str(), 0600), 0);  // would block an ordinary open
  EXPECT_EQ(appearance::look(), DEFAULT);
}

TEST_F(AppearanceFiles, UnreadableLegacyFileGivesDefaults) {
  write("Brackenmoor", "appearance=\xc0\xaf\n");  // overlong form
  EXPECT_EQ(appearance::look(), DEFAULT);
}

// Two-byte and three-byte characters must pass the UTF-8 check and leave the line after them
// readable.
TEST_F(AppearanceFiles, MultibyteTextElsewhereIsFine) {
  write("Quillmere", "name=Wizard \xc3\xa9\xe2\x9c\xa8\nappearance=6\n");
  EXPECT_EQ(appearance::look(), skin(6));
}

}  // namespace
