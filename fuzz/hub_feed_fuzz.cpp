// The news document of the game service.
#include <cstdint>

#include "fuzz_support.hpp"
#include "hub/documents.hpp"

namespace {
bool printable(const std::string& s) {
  // The unsigned byte keeps values from 0x80 up positive, so they fail the upper bound; empty text
  // passes.
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto stories = hub::feed(fuzz::text_of(data, size));
  // A refused document is a normal outcome; only an accepted one must keep the promises below.
  if (!stories) return 0;
  // What reaches the screen: 1 to 16 stories of short printable text.
  fuzz::require(!stories->empty() && stories->size() <= 16, "1 to 16 stories");
  for (const auto& story : *stories) {
    // Sizes count bytes, which equal characters once the next check has limited them to ASCII.
    fuzz::require(story.title.size() <= 42 && story.tag.size() <= 26 && story.summary.size() <= 106, "lengths");
    fuzz::require(printable(story.title) && printable(story.tag) && printable(story.summary), "printable");
    fuzz::require(!story.notes.empty() && story.notes.size() <= 3, "1 to 3 notes");
    for (const auto& note : story.notes) fuzz::require(note.size() <= 180 && printable(note), "notes");
  }
  return 0;
}
