#pragma once
// Platform-internal: the SDL objects behind the display. Only files under
// platform/ include this; no SDL type leaves the platform layer.

#include <SDL.h>

#include <cstdint>

namespace vt::sdl {

SDL_Window* window();
SDL_Renderer* renderer();
/// Starts the SDL subsystems the platform needs (idempotent).
bool initVideo();

/// Counts renderers made so far. A texture made under another number
/// belongs to a renderer that is gone (and took its textures with it).
uint64_t rendererGeneration();

/// Called by the display right after a renderer is made, so the drawing
/// layer can put its scale and clip state onto it.
void onRendererCreated();
/// Called right before the renderer is destroyed.
void onRendererDestroyed();

} // namespace vt::sdl
