/*
 * Checks how front::window_size picks a size from the command line, falling back to the caller's
 * default. A size counts only as the second argument, after a first one that begins with
 * `--preview`. One test runs a table through the form that takes a list of strings; the other
 * covers the form that takes a count and an array.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/window_size.hpp"

namespace {

using front::WindowSize;

struct Case {
  std::vector<std::string> args;  // after the program name
  WindowSize expected;
};

TEST(WindowSize, OnlyScreenshotRunsChooseAValidSize) {
  const WindowSize d{1000, 600};
  // Widths from 640 to 3840 and heights from 400 to 2160 pass, ends included. Each number may have
  // one leading plus and leading zeros; blanks, a minus or trailing text turn the whole size down.
  const Case cases[] = {
      {{}, d},
      {{""}, d},
      {{"--preview-ready"}, d},
      {{"--preview-ready", "640x400"}, {640, 400}},
      {{"--preview-ready", "3840x2160"}, {3840, 2160}},
      {{"--preview-ready", "2000x1200", "ignored"}, {2000, 1200}},
      {{"--preview-ready", "639x400"}, d},
      {{"--preview-ready", "640x399"}, d},
      {{"--preview-ready", "3841x2000"}, d},
      {{"--preview-ready", "1000x2161"}, d},
      {{"--preview-ready", "1000X600"}, d},
      {{"--preview-ready", "1000x"}, d},
      {{"--preview-ready", "x600"}, d},
      {{"--preview-ready", "1000600"}, d},
      {{"--preview-ready", "+2000x+1200"}, {2000, 1200}},
      {{"--preview-ready", "-2000x1200"}, d},
      {{"--preview-ready", "2000x1200x5"}, d},
      {{"--preview-ready", "++2000x1200"}, d},
      {{"--preview-ready", "+-2000x1200"}, d},
      {{"--preview-ready", " 2000x1200"}, d},
      {{"--preview-ready", "2000x1200 "}, d},
      {{"--preview-ready", "0002000x01200"}, {2000, 1200}},
      {{"--preview-ready", "4294969296x1200"}, d},  // 2000 after 32-bit wrap-around
      {{"--preview-ready", "2000x99999999999999999999"}, d},
      {{"--preview", "800x500"}, {800, 500}},
      {{"--previewfoo", "800x500"}, {800, 500}},
      {{"--previe", "800x500"}, d},
      {{"-preview", "800x500"}, d},
      {{"--resume", "2000x1200"}, d},
      {{"2000x1200"}, d},
  };
  for (const auto& c : cases) {
    // Index 0 is the program name, which window_size passes over.
    std::vector<std::string> args{"quillmere-launcher"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string shown;
    for (const auto& a : c.args) shown += "[" + a + "]";
    EXPECT_EQ(front::window_size(args, 1000, 600), c.expected) << shown;
  }
}

TEST(WindowSize, ArgvFormAndOtherDefaults) {
  const char* argv[] = {"prog", "--preview-news", "1280x720"};
  EXPECT_EQ(front::window_size(3, argv, 1, 2), (WindowSize{1280, 720}));
  // A count of 2 hides the size still in the array, and the default of 1x2 comes back although it
  // is below the smallest size accepted from an argument.
  EXPECT_EQ(front::window_size(2, argv, 1, 2), (WindowSize{1, 2}));
  EXPECT_EQ(front::window_size(0, argv, 1, 2), (WindowSize{1, 2}));
}

}  // namespace
