// The bundle tools: Info.plist values, launcher identity, atomic renames and the seal check,
// on bundles that quillmere-release made.
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "bundles.hpp"
#include "platform/decimal.hpp"
#include "support/fifo_watch.hpp"
#include "texts.hpp"
#include "updates/bundles/game.hpp"
#include "updates/bundles/identity.hpp"
#include "updates/bundles/tools.hpp"

namespace {

using namespace bundle_test;
namespace macos = updates::macos;

// The identity values a launcher bundle is recognised by, all as strings. Tests change the version
// or the executable to see which combinations are still accepted.
const std::map<std::string, std::string> launcher_keys(const std::string& version,
                                                       const std::string& executable = "QuillmereLauncher") {
  return {{"CFBundleIdentifier", settings().launcher_bundle_id},
          {"CFBundleExecutable", executable},
          {"CFBundleDisplayName", "Quillmere Launcher"},
          {"CFBundleVersion", version}};
}

// Scalars come back as text without surrounding white space. An array, a dictionary, an absent key
// and an absent bundle all give nullopt, so a caller cannot tell them apart.
TEST(Plist, ReadsRawValuesTrimmedAndNothingForMissingKeysOrNonScalars) {
  TempDir dir;
  fs::path app = dir / "Some.app";
  write_text(app / "Contents/Info.plist",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
             "<key>Line</key><string>  value with a break\n</string>"
             "<key>Count</key><integer>42</integer>"
             "<key>Ratio</key><real>1.5</real>"
             "<key>Flag</key><true/>"
             "<key>List</key><array><string>a</string></array>"
             "<key>Inner</key><dict><key>k</key><string>v</string></dict>"
             "</dict></plist>\n");
  EXPECT_EQ(macos::plist(app, "Line"), "value with a break");
  EXPECT_EQ(macos::plist(app, "Count"), "42");
  EXPECT_EQ(macos::plist(app, "Ratio"), "1.5");
  EXPECT_EQ(macos::plist(app, "Flag"), "true");
  EXPECT_EQ(macos::plist(app, "List"), std::nullopt);
  EXPECT_EQ(macos::plist(app, "Inner"), std::nullopt);
  EXPECT_EQ(macos::plist(app, "CFBundleIdentifier"), std::nullopt);
  EXPECT_EQ(macos::plist(dir / "Missing.app", "Line"), std::nullopt);
}

// An Info.plist with one integer, written as the text `integer`.
fs::path integer_plist(const fs::path& app, const std::string& key, const std::string& integer,
                       const std::map<std::string, std::string>& strings = {}) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
  // A string under the same key is left out, so the plist never holds the key twice.
  // launcher_keys("") can therefore be passed with CFBundleVersion as the integer: its empty
  // version is dropped.
  for (const auto& [k, v] : strings)
    if (k != key) xml += "<key>" + k + "</key><string>" + v + "</string>";
  xml += "<key>" + key + "</key><integer>" + integer + "</integer></dict></plist>\n";
  write_text(app / "Contents/Info.plist", xml);
  return app;
}

TEST(Plist, IntegersKeepTheirSign) {
  // The values run from the smallest signed to the largest unsigned 64-bit integer.
  // 18446744073709551599 is 2^64 - 17 and has the same 64 bits as -17, so the reader must keep the
  // sign and cannot go by the bits alone.
  const std::pair<const char*, const char*> cases[] = {
      {"-17", "-17"},
      {"-1", "-1"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"9223372036854775807", "9223372036854775807"},
      {"9223372036854775808", "9223372036854775808"},
      {"18446744073709551599", "18446744073709551599"},
      {"18446744073709551615", "18446744073709551615"},
  };
  for (const auto& [written, read] : cases) {
    TempDir dir;
    fs::path app = integer_plist(dir / "Some.app", "Count", written);
    EXPECT_EQ(macos::plist(app, "Count"), read) << written;
  }
}

// Reals are written as std::to_chars writes them, which the Mac's library lacks for the
// launcher's oldest macOS: the same text for edge values and for drawn bit patterns and decimals.
TEST(Plist, RealsInTheShortestFormOfToChars) {
  // Without a format or precision, std::to_chars gives the shortest text that reads back as the
  // same double, which makes it the reference here.
  auto to_chars = [](double value) {
    char buffer[64];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
  };
  // Includes both zero signs of interest, the smallest subnormal, the limits, the infinities and
  // powers of ten around the change between fixed and exponent notation. 9007199254740993 is 2^53
  // + 1, which a double cannot hold, so it is rounded to 9007199254740992 before either side sees
  // it.
  std::vector<double> values = {1.5, -0.0, 0.1, 1e-4, 1e-5, 123456.0, 1e6, 1e15, 1e16, 1e21, 1e22, 1.2345678901234568e20,
                                5e-324, std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                                0.30000000000000004, 100.0, 2.5e-7, 9007199254740993.0, -273.15,
                                std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 random(20270104);
  for (int i = 0; i < 100000; ++i) {
    // Random bits reach the whole range of exponents, which random decimals would not. NaNs are
    // left out because to_chars may write a sign or more for them; the last line checks NaN by
    // itself.
    double value = std::bit_cast<double>(random());
    if (!std::isnan(value)) values.push_back(value);
  }
  // Adds decimals from 0 to 99999.999 with at most three places, the kind of number people write.
  for (int i = 0; i < 20000; ++i) values.push_back(static_cast<double>(random() % 100000000) / 1000.0);
  for (double value : values) ASSERT_EQ(decimal::shortest(value), to_chars(value)) << std::hexfloat << value;
  EXPECT_EQ(decimal::shortest(std::nan("")), "nan");
}

TEST(Version, ANegativeIntegerIsNoBuild) {
  TempDir dir;
  fs::path app = dir / "Quillmere Launcher.app";
  // Shows first that an integer version is accepted at all, so the refusals below are due to the
  // sign. Read as unsigned, -1 would be 18446744073709551615, higher than any real build.
  integer_plist(app, "CFBundleVersion", "17", launcher_keys(""));
  ASSERT_EQ(macos::version(app, settings()), 17u);
  integer_plist(app, "CFBundleVersion", "-1", launcher_keys(""));
  EXPECT_EQ(macos::version(app, settings()), std::nullopt);
  integer_plist(app, "CFBundleVersion", "-17", launcher_keys(""));
  EXPECT_EQ(macos::version(app, settings()), std::nullopt);
}

TEST(Plist, AFifoInPlaceOfInfoPlistIsNotWaitedOn) {
  TempDir dir;
  fs::path app = dir / "Quillmere.app";
  fs::create_directories(app / "Contents");
  const fs::path fifo = app / "Contents/Info.plist";
  // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody does
  // here. Both checks must answer at once, as if there were no usable Info.plist.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The play check on the frame loop, and the start-up check before any window.
  EXPECT_FALSE(test_support::without_waiting_on(fifo, [&] { return macos::game::managed(app, settings()); }));
  EXPECT_EQ(test_support::without_waiting_on(fifo, [&] { return macos::version(app, settings()); }), std::nullopt);
}

TEST(Plist, ReadsWhatTheReleaseToolWrote) {
  TempDir dir;
  fs::path app = game_bundle(dir / "v1", "hello", "2.5.1");
  EXPECT_EQ(macos::plist(app, "CFBundleVersion"), "2.5.1");
  EXPECT_EQ(macos::plist(app, "CFBundleIdentifier"), settings().game_bundle_id);
}

TEST(Version, ReadsTheBuildOfARealLauncherBundleOnly) {
  struct Case {
    const char* version;
    const char* executable;
    std::optional<std::uint64_t> build;
  };
  // One leading plus is accepted, but a sign without digits is not. 18446744073709551615 is the
  // largest 64-bit build, and one more must give nothing instead of wrapping to 0. The former
  // executable name still counts as a launcher, so that an older bundle can be recognised.
  const Case cases[] = {
      {"17", "QuillmereLauncher", 17},
      {"+17", "QuillmereLauncher", 17},
      {"15", "KestrineLauncher", 15},
      {"18446744073709551615", "QuillmereLauncher", UINT64_MAX},
      {"18446744073709551616", "QuillmereLauncher", std::nullopt},
      {"17.1", "QuillmereLauncher", std::nullopt},
      {"", "QuillmereLauncher", std::nullopt},
      {"+", "QuillmereLauncher", std::nullopt},
      {"-17", "QuillmereLauncher", std::nullopt},
      {"17", "SomethingElse", std::nullopt},
  };
  for (const auto& c : cases) {
    TempDir dir;
    fs::path app = dir / "Quillmere Launcher.app";
    write_info_plist(app, launcher_keys(c.version, c.executable));
    EXPECT_EQ(macos::version(app, settings()), c.build) << c.version << " " << c.executable;
  }
}

TEST(Version, RefusesALinkedBundleOrContentsAndAnotherIdentifier) {
  TempDir dir;
  fs::path app = dir / "real/Quillmere Launcher.app";
  write_info_plist(app, launcher_keys("17"));
  // Establishes that the real bundle is accepted. Both links below lead to this same content, so
  // being a link is the only reason left to refuse them.
  ASSERT_EQ(macos::version(app, settings()), 17u);

  fs::create_symlink(app, dir / "Quillmere Launcher.app");
  EXPECT_EQ(macos::version(dir / "Quillmere Launcher.app", settings()), std::nullopt);

  fs::path linked_contents = dir / "contents/Quillmere Launcher.app";
  fs::create_directories(linked_contents);
  // Here the bundle folder is real and only Contents is a link, so checking the outermost path
  // alone would not be enough.
  fs::create_directory_symlink(app / "Contents", linked_contents / "Contents");
  EXPECT_EQ(macos::version(linked_contents, settings()), std::nullopt);

  Settings other = settings();
  other.launcher_bundle_id = "com.example.other";
  EXPECT_EQ(macos::version(app, other), std::nullopt);
}

TEST(Valid, HoldsForAReleasedBundleOfItsOwnBuildOnly) {
  TempDir dir;
  fs::path app = launcher_bundle(dir.path(), 17);
  EXPECT_TRUE(macos::valid(app, 17, settings()));
  // The bundle is intact, but its build must equal the one asked for; a properly sealed bundle of
  // another build does not do.
  EXPECT_FALSE(macos::valid(app, 16, settings()));

  Settings other_key = settings();
  // One flipped bit makes it a different key, so the unchanged seal no longer verifies.
  other_key.code_signing_key[0] ^= 1;
  EXPECT_FALSE(macos::valid(app, 17, other_key));
}

TEST(Valid, FailsWithoutTheBuildIconOrUnderTheFormerExecutableName) {
  TempDir dir;
  fs::path no_icon = launcher_bundle(dir / "a", 17);
  // The icon is still there but named for build 16. The new seal covers the renamed file, so the
  // check can only fail on the icon's name and not on a broken seal.
  fs::rename(no_icon / macos::build_icon(17), no_icon / "Contents/Resources/Quillmere-16.icns");
  reseal(no_icon);
  EXPECT_FALSE(macos::valid(no_icon, 17, settings()));

  fs::path former = launcher_bundle(dir / "b", 17);
  fs::rename(former / "Contents/MacOS/QuillmereLauncher", former / "Contents/MacOS/KestrineLauncher");
  write_info_plist(former, launcher_keys("17", "KestrineLauncher"));
  reseal(former);
  // version() accepts the former executable name while valid() does not: an old bundle can be
  // identified, but is not a proper build 17.
  EXPECT_EQ(macos::version(former, settings()), 17u);
  EXPECT_FALSE(macos::valid(former, 17, settings()));
}

TEST(Seal, BreaksWithAnyChangeToAReleasedBundle) {
  const std::pair<const char*, std::function<void(const fs::path&)>> changes[] = {
      {"nothing", [](const fs::path&) {}},
      {"one changed byte", [](const fs::path& a) { write_text(a / "Contents/MacOS/quillmere", "#!/bin/sh\necho gamf\n"); }},
      {"one added file", [](const fs::path& a) { write_text(a / "Contents/Resources/extra", "x"); }},
      {"one removed file", [](const fs::path& a) { fs::remove(a / "Contents/Resources/Quillmere.icns"); }},
      {"a changed mode", [](const fs::path& a) { ::chmod((a / "Contents/MacOS/quillmere").c_str(), 0700); }},
  };
  // Each change gets a fresh bundle, so none hides behind an earlier one. The case named "nothing"
  // is the control: it is the only one whose seal must still hold.
  for (const auto& [name, change] : changes) {
    TempDir dir;
    fs::path app = game_bundle(dir.path(), "game");
    change(app);
    EXPECT_EQ(macos::signed_bundle(app, settings()), std::string(name) == "nothing") << name;
  }
}

// Follows the contents and not just the names: after the swap, a holds "b", so the move from a to
// c leaves "b" in c/file. A swap needs both paths to exist, and when it fails the source stays in
// place.
TEST(Rename, ExclusiveRefusesAnExistingTargetAndSwapExchanges) {
  TempDir dir;
  write_text(dir / "a/file", "a");
  write_text(dir / "b/file", "b");

  auto refused = macos::rename(dir / "a", dir / "b", macos::rename_exclusive);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), macos::ToolError::refused);
  EXPECT_EQ(read_text(dir / "a/file"), "a");
  EXPECT_EQ(read_text(dir / "b/file"), "b");

  ASSERT_TRUE(macos::rename(dir / "a", dir / "b", macos::rename_swap));
  EXPECT_EQ(read_text(dir / "a/file"), "b");
  EXPECT_EQ(read_text(dir / "b/file"), "a");

  ASSERT_TRUE(macos::rename(dir / "a", dir / "c", macos::rename_exclusive));
  EXPECT_FALSE(fs::exists(dir / "a"));
  EXPECT_EQ(read_text(dir / "c/file"), "b");

  EXPECT_FALSE(macos::rename(dir / "c", dir / "missing", macos::rename_swap));
  EXPECT_TRUE(fs::exists(dir / "c"));
}

TEST(Rename, APathWithANulByteIsRefused) {
  TempDir dir;
  write_text(dir / "a", "a");
  // The NUL is added as a one-character string because a literal would end at it. As a C string
  // the target would be just dir/b, so without the refusal the file would be renamed to a name
  // nobody asked for; the last check looks for exactly that.
  std::string with_nul = (dir / "b").string() + std::string(1, '\0') + "c";
  auto refused = macos::rename(dir / "a", fs::path(with_nul), macos::rename_exclusive);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), macos::ToolError::refused);
  EXPECT_TRUE(fs::exists(dir / "a"));
  EXPECT_FALSE(fs::exists(dir / "b"));
}

TEST(Register, TouchesTheBundleFolder) {
  TempDir dir;
  fs::create_directory(dir / "X.app");
  // The folder is set 24 hours back and must then be more than 23 hours newer than that. The spare
  // hour allows for coarse file times and a slow run.
  auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(dir / "X.app", old_time);
  macos::register_bundle(dir / "X.app");
  EXPECT_GT(fs::last_write_time(dir / "X.app"), old_time + std::chrono::hours(23));
  macos::register_bundle(dir / "Missing.app");  // ignored
}

}  // namespace
