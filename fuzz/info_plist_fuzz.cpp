// The Info.plist of a bundle, XML or binary, read the way "plutil -extract KEY raw" prints a value.
#include <cstdint>
#include <fstream>

#include "fuzz_support.hpp"
#include "platform/bundle/plist.hpp"

namespace {
bool space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzz::fresh_scratch() / "Info.plist";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  for (const char* key : {"CFBundleIdentifier", "CFBundleExecutable", "CFBundleVersion", "QuillmereGameSHA256"}) {
    auto raw = bundle::plist_value(file, key);
    if (!raw) continue;
    // What the bundle checks compare: valid UTF-8 without white space at its ends.
    std::string text = bundle::clean_text(*raw);
    fuzz::require(fuzz::valid_utf8(text), "cleaned value is UTF-8");
    fuzz::require(text.empty() || (!space(text.front()) && !space(text.back())), "cleaned value is trimmed");
  }
  // The same cleaning applied to the raw bytes themselves, whatever they hold.
  fuzz::require(fuzz::valid_utf8(bundle::clean_text(fuzz::text_of(data, size))), "any bytes clean to UTF-8");
  return 0;
}
