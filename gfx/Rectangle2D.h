#pragma once
// Rectangle2D: a top-left corner (a shared Position2D) with a width and a
// height. Containment includes the edges.

#include "gfx/Position2D.h"

namespace vt {

class Rectangle2D : public Object
{
    VT_CLASS(Rectangle2D, Object)
public:
    Rectangle2D();
    static Ref<Rectangle2D> Create(float x, float y, float width, float height);

    [[nodiscard]] virtual float getX() const;
    [[nodiscard]] virtual float getY() const;
    [[nodiscard]] virtual float getWidth() const;
    [[nodiscard]] virtual float getHeight() const;
    virtual void setPosition(float x, float y);
    virtual void setPositionX(float x);
    virtual void setPositionY(float y);
    virtual void setSize(float width, float height);
    virtual void setWidth(float width);
    virtual void setHeight(float height);
    /// The corner takes the coordinates of `from`.
    virtual void tween(const Position2D* from, const Position2D* to, double factor);
    [[nodiscard]] virtual uint8_t containsX(const Position2D* p) const;
    [[nodiscard]] virtual uint8_t containsY(const Position2D* p) const;
    [[nodiscard]] virtual uint8_t contains(const Position2D* p) const;

    /// "Rectangle2D: [x, y] to [x + width, y + height]".
    std::string toString() const override;

    Ref<Position2D> _position;
    float _width = 0;
    float _height = 0;
};

} // namespace vt
