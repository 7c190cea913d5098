#pragma once
// The frame's mouse button and keys as the hub's input reads them.

namespace hub {

struct Controls {
  bool pressed = false;  // the left button went down this frame
  bool held = false;     // the left button is down
  // Keys pressed this frame.
  bool left = false;
  bool right = false;
  bool escape = false;
  bool n = false;
};

}  // namespace hub
