#pragma once
// The darker shade that goes with each robe (and hat) colour of the ROBES palette.
#include "model/colour.hpp"

namespace model {

constexpr Packed robe_dark(Packed robe) {
  switch (robe) {
    case 0x6541BC: return 0x34235F;
    case 0xBC3658: return 0x591C3B;
    case 0x248C83: return 0x173F51;
    case 0x3974CB: return 0x1A315E;
    case 0xDE7840: return 0x692736;
    case 0x41435C: return 0x1B192C;
    case 0xEABDDA: return 0x884877;
    default: return 0x63577D;
  }
}

}  // namespace model
