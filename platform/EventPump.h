#pragma once
// Processes the window system's pending messages, turning each into a
// platform event emitted through the emit-event hook chain.
//
// The core layer knows no window system: the media layer installs its pump
// when it starts SDL's event subsystem, so a program without a display
// (the interpreter alone) pumps nothing and loads no media library.

namespace vt {

using EventPumpFunction = void (*)();

/// Runs the installed pump; does nothing while none is installed.
void pumpEvents();
/// Installs the pump (Null removes it).
void setEventPump(EventPumpFunction pump);

} // namespace vt
