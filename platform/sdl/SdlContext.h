#pragma once
// Platform-internal: the SDL objects behind the display. Only files under
// platform/ include this; no SDL type leaves the platform layer.

#include <SDL.h>

namespace vt::sdl {

SDL_Window* window();
SDL_Renderer* renderer();
/// Starts the SDL subsystems the platform needs (idempotent).
bool initVideo();

} // namespace vt::sdl
