// The bundle seal: a sealed bundle verifies, and any change to it, however small, does not.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

#include "platform/bundle/seal.hpp"
#include "service/signing_key.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder, a small unsealed bundle and a fresh key pair. The members are
// initialised in the order they are declared, so dir has to stay above app, which is built from
// it.
struct SealTest : testing::Test {
  TempDir dir;
  fs::path app = dir / "Quillmere.app";
  service::SigningKey key = service::generate_signing_key().value();

  // Also called by the tests that loop over cases, to rebuild the bundle. They remove the old one
  // first, because create_symlink throws when the alias already exists.
  void SetUp() override {
    write_text(app / "Contents/Info.plist", "<plist/>");
    write_text(app / "Contents/MacOS/quillmere", "#!/bin/sh\necho game\n");
    ::chmod((app / "Contents/MacOS/quillmere").c_str(), 0755);
    write_text(app / "Contents/Resources/Quillmere.icns", "icns");
    // A link's target is resolved from the folder that holds the link:
    // Contents/Resources/../MacOS/quillmere, which stays inside the bundle and can be sealed.
    fs::create_symlink("../MacOS/quillmere", app / "Contents/Resources/alias");
  }
  void seal() { ASSERT_TRUE(bundle::seal::write(app, key.seed)); }
  bool verifies() { return bundle::seal::verify(app, key.public_key); }
};

TEST_F(SealTest, SealedBundleVerifiesAndResealingReplacesTheOldSeal) {
  seal();
  EXPECT_TRUE(verifies());
  write_text(app / "Contents/Resources/more.txt", "more");
  EXPECT_FALSE(verifies());
  seal();
  EXPECT_TRUE(verifies());
}

// What a killed sealing run left in the seal folder (the fixed names of earlier tools, or a
// temporary of a process that has ended) blocks no later seal, and is not left to break it.
TEST_F(SealTest, LeftoversOfAKilledRunBlockNoSeal) {
  // Gives a process id whose process has certainly ended. The child leaves through _exit so that
  // it runs none of the test program's exit handlers, and waitpid collects it, since an
  // uncollected child would still count as existing.
  pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ASSERT_GT(ended, 0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const fs::path folder = app / "Contents/_CodeSignature";
  for (const std::string& name : {std::string("Seal.json.tmp"), std::string("Seal.sig.tmp"), "Seal." + std::to_string(ended) + "-0badf00d0.part"})
    write_text(folder / name, "half");
  // The first round seals among the leftovers, the second over the seal that the first one wrote.
  for (int run = 0; run < 2; ++run) {
    seal();
    EXPECT_TRUE(verifies()) << run;
  }
}

TEST_F(SealTest, AnyChangeBreaksTheSeal) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> change;
  };
  const Case cases[] = {
      {"one changed byte", [](const fs::path& a) { write_text(a / "Contents/MacOS/quillmere", "#!/bin/sh\necho gamf\n"); }},
      {"an added file", [](const fs::path& a) { write_text(a / "Contents/MacOS/helper", "x"); }},
      {"an added file beside Contents", [](const fs::path& a) { write_text(a / "README", "x"); }},
      {"an added empty folder", [](const fs::path& a) { fs::create_directory(a / "Contents/Plugins"); }},
      {"a removed file", [](const fs::path& a) { fs::remove(a / "Contents/Resources/Quillmere.icns"); }},
      {"a changed mode", [](const fs::path& a) { ::chmod((a / "Contents/MacOS/quillmere").c_str(), 0700); }},
      {"a link pointing elsewhere",
       [](const fs::path& a) {
         // The new target exists and lies inside the bundle, so only the recorded target can give
         // the change away.
         fs::remove(a / "Contents/Resources/alias");
         fs::create_symlink("Quillmere.icns", a / "Contents/Resources/alias");
       }},
      {"a link replaced by its target's copy",
       [](const fs::path& a) {
         // Reading the alias gives the same bytes as before; what changed is that it is now a file
         // and no longer a link.
         fs::remove(a / "Contents/Resources/alias");
         fs::copy_file(a / "Contents/MacOS/quillmere", a / "Contents/Resources/alias");
       }},
      {"an extra file in the seal folder", [](const fs::path& a) { write_text(a / "Contents/_CodeSignature/extra", "x"); }},
      {"a damaged signature",
       [](const fs::path& a) {
         std::string sig = read_text(a / "Contents/_CodeSignature/Seal.sig");
         // Flips one bit and keeps the length, so a check of the signature's size would not
         // notice.
         sig[10] ^= 1;
         write_text(a / "Contents/_CodeSignature/Seal.sig", sig);
       }},
      {"a listing changed to match a changed file",
       [](const fs::path& a) {
         fs::path listing = a / "Contents/_CodeSignature/Seal.json";
         std::string text = read_text(listing);
         // JSON holds the mode in decimal: 0755 is 7*64 + 5*8 + 5 = 493 and 0700 is 448. Both
         // texts are 10 characters long. The chmod below makes the file agree with the edited
         // listing, so only the signature over the listing can reveal the change.
         text.replace(text.find("\"mode\":493"), 10, "\"mode\":448");
         write_text(listing, text);
         ::chmod((a / "Contents/MacOS/quillmere").c_str(), 0700);
       }},
      {"no seal at all", [](const fs::path& a) { fs::remove_all(a / "Contents/_CodeSignature"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case left its damage behind, so each one starts from a rebuilt and newly sealed
    // bundle. Verifying before the change ties the later failure to that change.
    fs::remove_all(app);
    SetUp();
    seal();
    ASSERT_TRUE(verifies());
    c.change(app);
    EXPECT_FALSE(verifies());
  }
}

TEST_F(SealTest, OnlyTheMatchingPublicKeyVerifies) {
  seal();
  auto other = service::generate_signing_key().value();
  EXPECT_FALSE(bundle::seal::verify(app, other.public_key));
}

TEST_F(SealTest, ALinkToTheBundleIsNotTheBundle) {
  seal();
  // The link leads to the very files that were just sealed, so the refusal is about the path being
  // a link and not about the contents.
  fs::create_directory_symlink(app, dir / "Link.app");
  EXPECT_FALSE(bundle::seal::verify(dir / "Link.app", key.public_key));
}

TEST_F(SealTest, RefusesToSealWhatItCannotDescribe) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> add;
  };
  const Case cases[] = {
      {"a link leaving the bundle", [](const fs::path& a) { fs::create_symlink("../../../etc/passwd", a / "Contents/out"); }},
      {"an absolute link", [](const fs::path& a) { fs::create_symlink("/etc/passwd", a / "Contents/abs"); }},
      {"a link leaving through another link",
       [](const fs::path& a) {
         // "up" leads from Contents to the bundle's root, which is allowed. Following
         // "up/../outside" goes to that root and then above it, so it leaves the bundle. Shortened
         // as text alone it would become "outside", a harmless name in Contents, so links have to
         // be followed and not merely tidied.
         fs::create_symlink("..", a / "Contents/up");
         fs::create_symlink("up/../outside", a / "Contents/out");
       }},
      {"an empty folder", [](const fs::path& a) { fs::create_directories(a / "Contents/Empty"); }},
      {"a pipe", [](const fs::path& a) { ::mkfifo((a / "Contents/pipe").c_str(), 0644); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(app);
    SetUp();
    c.add(app);
    EXPECT_FALSE(bundle::seal::write(app, key.seed));
    // A refusal must not leave a listing behind that looks like a finished seal.
    EXPECT_FALSE(fs::exists(app / "Contents/_CodeSignature/Seal.json"));
  }
}

}  // namespace
