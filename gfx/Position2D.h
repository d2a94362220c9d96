#pragma once
// Position2D: a mutable 2D vector of two floats, shared by reference.
// Operations change the position they are called on unless they return a
// new one. Nothing checks its arguments: dividing by 0 or normalising the
// zero vector gives infinite or not-a-number coordinates.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <cstdint>

namespace vt {

class Position2D : public Object
{
    VT_CLASS(Position2D, Object)
public:
    Position2D() = default;
    Position2D(float x, float y) : _xPos(x), _yPos(y) {}
    static Ref<Position2D> Create(float x, float y);

    virtual void setPosition(float x, float y);
    virtual void setPositionX(float x);
    virtual void setPositionY(float y);
    virtual void setPositionObject(const Position2D* other);
    [[nodiscard]] virtual Ref<Position2D> clone() const;
    virtual void addValue(float dx, float dy);
    virtual void subtractValue(float dx, float dy);
    virtual void addPosition(const Position2D* other);
    virtual void subtractPosition(const Position2D* other);
    virtual void multiply(float factor);
    virtual void divide(float divisor);
    virtual void normalize();
    [[nodiscard]] virtual float getMagnitude() const;
    [[nodiscard]] virtual float getSquaredMagnitude() const;
    [[nodiscard]] virtual float getDot(const Position2D* other) const;
    [[nodiscard]] virtual float getDistance(const Position2D* other) const;
    /// atan2(y, x) in degrees (-180 to 180), truncated toward zero.
    [[nodiscard]] virtual int getRotation() const;
    /// 1 when both coordinates equal the given ones exactly.
    [[nodiscard]] virtual uint8_t equals(float x, float y) const;
    /// 1 when the position lies in the box, edges included.
    [[nodiscard]] virtual uint8_t inRectangle(float x, float y, float width, float height) const;
    /// Takes the coordinates of `from`; `to` and `factor` do not matter.
    virtual void tween(const Position2D* from, const Position2D* to, double factor);

    /// "POSITION2D[x, y]".
    std::string toString() const override;

    float _xPos = 0;
    float _yPos = 0;
};

} // namespace vt
