#pragma once
// Start-up registration of the game's entity components.

namespace kestrix {

/// Registers the graphics classes, then the game's components in their
/// fixed order. Safe to call more than once.
void registerGameComponentTypes();

} // namespace kestrix
