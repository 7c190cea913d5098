// The index head the manifest names, as the service sends it: whatever it is, reading it never
// crashes, and a head that reads is written back to a text that reads as the same head.
#include <cstdint>

#include "fuzz_support.hpp"
#include "quillmere/delta/index_head.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto head = quillmere::delta::read_head(fuzz::text_of(data, size));
  if (!head) return 0;
  auto again = quillmere::delta::read_head(quillmere::delta::head_text(*head));
  fuzz::require(again && *again == *head, "a head read back differs");
  return 0;
}
