#pragma once
// Processes the window system's pending messages, turning each into a
// platform event emitted through the emit-event hook chain. Does nothing
// while no display is open.

namespace vt {

void pumpEvents();

} // namespace vt
