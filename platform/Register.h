#pragma once
// Start-up of the platform layer.

namespace vt {

/// Registers the platform's classes (event records). Call first, before any
/// other module's registration.
void registerPlatformTypes();

} // namespace vt
