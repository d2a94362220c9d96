#pragma once
// Start-up registration of the entity-component system's classes.

namespace vt {

/// Registers the framework's classes, then this module's, in a fixed order
/// (component classes of later modules derive from EntityComponent and
/// systems from the system kinds). Safe to call more than once.
void registerEntityTypes();

} // namespace vt
