#pragma once
// AbstractRenderCamera: what a request needs of a camera: the offset
// subtracted from world positions when drawing, its size and bounds.

#include "gfx/Rectangle2D.h"

namespace vt {

class AbstractRenderCamera : public Object
{
    VT_CLASS(AbstractRenderCamera, Object)
public:
    /// The offset requests subtract when they are drawn.
    [[nodiscard]] virtual float getX() const = 0;
    [[nodiscard]] virtual float getY() const = 0;
    [[nodiscard]] virtual float getWidth() const = 0;
    [[nodiscard]] virtual float getHeight() const = 0;
    /// The camera's own position object; moving it moves the camera.
    [[nodiscard]] virtual Position2D* getPosition() const = 0;
    [[nodiscard]] virtual Rectangle2D* getBounds() const = 0;
};

} // namespace vt
