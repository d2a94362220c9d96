/*
 * Does plain float arithmetic on a mutable 2D vector that callers share by reference. The changing
 * methods write the two coordinates in place, so each holder of the same object sees the new
 * values, while Create and clone hand out a separate object. The length methods build on each
 * other: normalize divides by getMagnitude, which takes the root of getSquaredMagnitude. Pointer
 * arguments are read without a null check, so callers must pass a real position.
 */
#include "gfx/Position2D.h"

#include "platform/text/Text.h"

#include <cmath>

namespace vt {

Ref<Position2D> Position2D::Create(float x, float y)
{
    return make<Position2D>(x, y);
}

void Position2D::setPosition(float x, float y)
{
    _xPos = x;
    _yPos = y;
}
void Position2D::setPositionX(float x)
{
    _xPos = x;
}
void Position2D::setPositionY(float y)
{
    _yPos = y;
}
void Position2D::setPositionObject(const Position2D* other)
{
    _xPos = other->_xPos;
    _yPos = other->_yPos;
}
Ref<Position2D> Position2D::clone() const
{
    return Create(_xPos, _yPos);
}
void Position2D::addValue(float dx, float dy)
{
    _xPos += dx;
    _yPos += dy;
}
void Position2D::subtractValue(float dx, float dy)
{
    _xPos -= dx;
    _yPos -= dy;
}
void Position2D::addPosition(const Position2D* other)
{
    _xPos += other->_xPos;
    _yPos += other->_yPos;
}
void Position2D::subtractPosition(const Position2D* other)
{
    _xPos -= other->_xPos;
    _yPos -= other->_yPos;
}
void Position2D::multiply(float factor)
{
    _xPos *= factor;
    _yPos *= factor;
}
void Position2D::divide(float divisor)
{
    _xPos /= divisor;
    _yPos /= divisor;
}
void Position2D::normalize()
{
    // The length is worked out once, before divide changes either coordinate, so both are scaled
    // by the same value: (3, 4) has length 5 and becomes (0.6, 0.8).
    divide(getMagnitude());
}
float Position2D::getMagnitude() const
{
    return std::sqrt(getSquaredMagnitude());
}
float Position2D::getSquaredMagnitude() const
{
    return _xPos * _xPos + _yPos * _yPos;
}
float Position2D::getDot(const Position2D* other) const
{
    return _xPos * other->_xPos + _yPos * other->_yPos;
}
float Position2D::getDistance(const Position2D* other) const
{
    float dx = _xPos - other->_xPos, dy = _yPos - other->_yPos;
    return std::sqrt(dx * dx + dy * dy);
}
int Position2D::getRotation() const
{
    // The cast drops the fraction: (2, 1) is about 26.57 degrees and gives 26, and (2, -1) gives
    // -26.
    return int(std::atan2(double(_yPos), double(_xPos)) * 180.0 / M_PI);
}
uint8_t Position2D::equals(float x, float y) const
{
    return _xPos == x && _yPos == y;
}
uint8_t Position2D::inRectangle(float x, float y, float width, float height) const
{
    // A negative width or height leaves no coordinate that can pass both tests, so the result is
    // then 0.
    return x <= _xPos && y <= _yPos && _xPos <= x + width && _yPos <= y + height;
}
void Position2D::tween(const Position2D* from, const Position2D*, double)
{
    setPositionObject(from);
}

std::string Position2D::toString() const
{
    return "POSITION2D[" + floatToText(_xPos) + ", " + floatToText(_yPos) + "]";
}

} // namespace vt
