#pragma once
// Start-up registration of the networking layer's classes.

namespace vt {

/// Registers the framework's classes, then the socket, byte buffer,
/// message and endpoint classes, in order. Safe to call more than once.
void registerNetTypes();

} // namespace vt
