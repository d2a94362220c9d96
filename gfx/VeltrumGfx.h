#pragma once
// VeltrumGfx: class functions of graphics set-up, the virtual screen size
// and colour packing. Never instantiated.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <cstdint>

namespace vt {

class VeltrumGfx : public Object
{
    VT_CLASS(VeltrumGfx, Object)
public:
    /// The one set-up call: a window of int(width * scale) x int(height *
    /// scale) over a width x height virtual screen. `unused` is ignored.
    /// Fails as GraphicsManager::startGraphics does. Returns 0.
    static int initGraphics(int width, int height, float scale, int refreshRate, uint8_t isWindowed,
                            int depth, int unused, int driverType);
    /// The virtual screen's size, truncated toward zero.
    static int getGraphicsWidth();
    static int getGraphicsHeight();
    /// Sets the drawing colour from 0xRRGGBB.
    static void setColorInt(int color);
    /// 0xRRGGBB from its parts.
    static int rgbToInt(uint8_t r, uint8_t g, uint8_t b);
};

} // namespace vt
