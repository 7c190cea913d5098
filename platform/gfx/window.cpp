#include "platform/gfx/window.hpp"

#include <SDL2/SDL.h>

#include "platform/gfx/atlas.hpp"
#include "platform/gfx/camera.hpp"
#include "platform/gfx/context.hpp"
#include "platform/gfx/frame_target.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx/input.hpp"
#include "platform/gfx/material.hpp"
#include "platform/gfx/renderer.hpp"
#include "platform/gfx/state.hpp"
#include "platform/gfx/utf8.hpp"

namespace gfx {

namespace detail {

WindowState& window_state() {
  static WindowState state;
  return state;
}

bool context_alive(std::uint32_t generation) {
  const WindowState& state = window_state();
  return state.context != nullptr && state.generation == generation;
}

namespace {

Key key_of(SDL_Keycode code) {
  switch (code) {
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_TAB: return Key::Tab;
    case SDLK_SPACE: return Key::Space;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_n: return Key::N;
    default: return Key::Other;
  }
}

void measure_window(WindowState& state) {
  int w = 0, h = 0, fw = 0, fh = 0;
  SDL_GetWindowSize(state.window, &w, &h);
  SDL_GL_GetDrawableSize(state.window, &fw, &fh);
  state.width = static_cast<float>(w);
  state.height = static_cast<float>(h);
  state.framebuffer_width = fw;
  state.framebuffer_height = fh;
  state.dpi = w > 0 && fw > 0 ? static_cast<float>(fw) / static_cast<float>(w) : 1.0f;
}

// Collects the events since the last frame; false when the window was closed.
bool poll(WindowState& state) {
  FrameInput& input = state.input;
  input.pressed = false;
  input.keys = {};
  input.last_key.reset();
  input.typed.clear();
  bool open = true;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT: open = false; break;
      case SDL_KEYDOWN:
        if (!event.key.repeat) {
          const Key key = key_of(event.key.keysym.sym);
          input.keys[static_cast<size_t>(key)] = true;
          input.last_key = key;
        }
        break;
      case SDL_TEXTINPUT: append_utf8(event.text.text, input.typed); break;
      case SDL_MOUSEMOTION:
        input.mouse = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
        break;
      case SDL_MOUSEBUTTONDOWN:
        input.mouse = {static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
        if (event.button.button == SDL_BUTTON_LEFT) {
          input.pressed = true;
          input.down = true;
        }
        break;
      case SDL_MOUSEBUTTONUP:
        input.mouse = {static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
        if (event.button.button == SDL_BUTTON_LEFT) input.down = false;
        break;
      default: break;
    }
  }
  measure_window(state);
  return open;
}

SDL_Surface* surface_of(const Image& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
    return nullptr;
  return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width, image.height,
                                            32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
}

bool open_window(const WindowConfig& config, WindowState& state, int samples,
                 const std::function<void(float)>& opened) {
  SDL_GL_ResetAttributes();
  set_context_attributes();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, config.depth ? 24 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (config.high_dpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  state.window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  config.width, config.height, flags);
  if (!state.window) return false;
  measure_window(state);
  opened(state.dpi);
  state.context = SDL_GL_CreateContext(state.window);
  if (!state.context) {
    SDL_DestroyWindow(state.window);
    state.window = nullptr;
    return false;
  }
  return true;
}

}  // namespace
}  // namespace detail

// A display without a working swap interval (Xvfb, some drivers) would let the loop spin as
// fast as it can; sleep out the rest of the display's refresh period instead.
static void pace_frame(SDL_Window* window, double frame_start) {
  SDL_DisplayMode mode{};
  int hz = 60;
  if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0) hz = mode.refresh_rate;
  const double period = 1.0 / hz;
  const double left = period - (time() - frame_start);
  if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000.0));
}

// How long a hidden window's loop sleeps between runs of the task, which keeps applying what
// jobs and the hub send while it draws nothing.
constexpr int hidden_wait_ms = 250;

bool window_shown() {
  const auto& state = detail::window_state();
  return state.window && !(SDL_GetWindowFlags(state.window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
}

bool run(const WindowConfig& config, FrameTask task) {
  using namespace detail;
  WindowState& state = window_state();
  if (state.window) return false;  // one window at a time
  // A launcher: let the screen saver run, keep the desktop's compositor, and let the first click
  // on an inactive window reach the buttons.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  set_context_hints();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  bool told = false;  // the first window that opens is the one the caller hears of
  const auto tell = [&](float display_scale) {
    if (told || !config.opened) return;
    told = true;
    config.opened(display_scale);
  };
  // The window itself gets one sample: frames are multisampled off-screen (frame_target.hpp),
  // as some drivers report samples for a window and draw it without them.
  if (!open_window(config, state, 1, tell)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  state.generation += 1;
  SDL_GL_SetSwapInterval(config.vsync ? 1 : 0);
  if (config.icon) set_window_icon(config.icon->x64);
  measure_window(state);
  state.input = FrameInput();
  {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    state.input.mouse = {static_cast<float>(x), static_cast<float>(y)};
  }
  want_frame_samples(config.sample_count, config.depth);
  const bool ready = renderer().init();
  if (ready) {
    state.frame_start = time();
    state.frame_time = 0;
    bool first = true;
    // At most one frame waits in the driver: a swap that does not throttle (SDL's offscreen
    // driver) would otherwise let frames pile up in the software renderer's memory.
    GLsync previous_frame = nullptr;
    while (poll(state)) {
      const double now = time();
      state.frame_time = first ? 0.0f : static_cast<float>(now - state.frame_start);
      state.frame_start = now;
      first = false;
      renderer().begin_frame();
      set_default_camera();
      use_default_material();
      if (!task()) break;
      if (!window_shown()) {
        // Nobody sees the frame: drop it, and sleep until an event or the next look at the
        // task's channels.
        renderer().discard();
        SDL_WaitEventTimeout(nullptr, hidden_wait_ms);
        continue;
      }
      renderer().end_frame();
      SDL_GL_SwapWindow(state.window);
      if (previous_frame) {
        glClientWaitSync(previous_frame, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
        glDeleteSync(previous_frame);
      }
      previous_frame = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
      if (config.vsync) pace_frame(state.window, state.frame_start);
    }
    if (previous_frame) glDeleteSync(previous_frame);
  }
  task = nullptr;  // what the task owns goes while its context still exists
  renderer().shutdown();
  SDL_GL_DeleteContext(state.context);
  state.context = nullptr;
  SDL_DestroyWindow(state.window);
  state.window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ready;
}

void set_window_icon(const Image& image) {
  auto& state = detail::window_state();
  if (!state.window) return;
  SDL_Surface* surface = detail::surface_of(image);
  if (!surface) return;
  SDL_SetWindowIcon(state.window, surface);
  SDL_FreeSurface(surface);
}

void raise_window() {
  auto& state = detail::window_state();
  if (!state.window) return;
  SDL_ShowWindow(state.window);
  SDL_RaiseWindow(state.window);
}

}  // namespace gfx
