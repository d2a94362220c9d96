#pragma once
// Start-up of the content library: its classes and the "zip::" protocol.

namespace vt {

/// Registers the entity-component classes, then the content classes in a
/// fixed order, and installs the "zip::" stream protocol. Safe to call
/// more than once.
void registerContentTypes();

} // namespace vt
