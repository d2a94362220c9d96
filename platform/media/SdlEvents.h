#pragma once
// The SDL side of the event pump: window, key, text and mouse messages as
// platform events. Installed as the core layer's pump when SDL's event
// subsystem starts.

namespace vt {

/// Emits every pending SDL message as a platform event; nothing before
/// SDL's event subsystem has started.
void pumpSdlEvents();

} // namespace vt
