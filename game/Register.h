#pragma once
// Start-up registration of the game's classes: systems, screens, the level
// resource and, last, the game object.

namespace kestrix {

/// Registers everything below the game (scripting and what it builds on),
/// then the game's own classes. Safe to call more than once.
void registerGameTypes();

} // namespace kestrix
