#pragma once
// Registration of the render side's classes: requests, groups, the queue
// and its service, cameras, animations, behaviours and their service.

namespace vt {

/// Registers the render classes in a fixed order. Called at the end of
/// registerGfxTypes, which registers what they build on; safe to call more
/// than once.
void registerRenderTypes();

} // namespace vt
