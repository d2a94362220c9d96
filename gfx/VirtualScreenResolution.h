#pragma once
// VirtualScreenResolution: the process-wide size of the virtual screen that
// everything is drawn in, mapped onto the window when graphics start.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <cstdint>

namespace vt {

class VirtualScreenResolution : public Object
{
    VT_CLASS(VirtualScreenResolution, Object)
public:
    /// The one instance, made on the first call.
    static VirtualScreenResolution* getInstance();

    [[nodiscard]] float getWidth() const noexcept { return _width; }
    [[nodiscard]] float getHeight() const noexcept { return _height; }
    /// The mouse in virtual pixels while enabled, else in window pixels.
    [[nodiscard]] float getMouseX() const;
    [[nodiscard]] float getMouseY() const;
    /// Applies the size to the display and sets the viewport to the whole
    /// virtual screen (the whole window while disabled).
    void start();

    float _width = 320.0f;
    float _height = 240.0f;
    /// When set, start() widens the screen to the window's shape.
    uint8_t _stretchDisplay = 0;
    uint8_t _isEnabled = 1;
};

} // namespace vt
