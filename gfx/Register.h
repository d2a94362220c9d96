#pragma once
// Start-up of the graphics library: its classes, and its built-in data.

namespace vt {

/// Registers the content classes, then the platform's image, font and
/// sound classes and the graphics classes in a fixed order: geometry and
/// graphics set-up, the resource manager and its types (the order decides
/// which type wins a "resource_type" match), then tile maps, tile sets and
/// their readers (binary before XML). Safe to call more than once.
void registerGfxTypes();

/// Registers the built-in pixel font under "small-font.ttf", so that
/// "incbin::small-font.ttf" opens it. The game calls it first at start-up.
void registerSmallFont();

/// Registers the render classes in a fixed order. Called at the end of
/// registerGfxTypes, which registers what they build on; safe to call more
/// than once.
void registerRenderTypes();

} // namespace vt
