#pragma once
// Processes the window system's pending messages, turning each into a
// platform event emitted through the emit-event hook chain.
//
// The core layer knows no window system: the media layer installs its pump
// when it starts SDL's event subsystem, so a program without a display
// (the interpreter alone) pumps nothing and loads no media library.
//
// A termination signal is such a message too, once caught: its handler
// only notes it (nothing else is safe in a handler), and the next pump
// emits it as EVENT_APP_CLOSE on the pumping thread, as the window's close
// button is.

namespace vt {

using EventPumpFunction = void (*)();

/// Runs the installed pump (none: nothing), then emits EVENT_APP_CLOSE once
/// when a caught signal was noted since the last pump.
void pumpEvents();
/// Installs the pump (Null removes it).
void setEventPump(EventPumpFunction pump);

/// Makes SIGTERM and SIGINT requests to close (see above). The handler
/// runs once: a second signal before the request is answered ends the
/// process as the signal's default does, so a program that no longer pumps
/// can still be stopped.
void catchCloseSignals();

} // namespace vt
