/*
 * Keeps an axis-aligned box as a corner object plus a size, and answers whether points lie inside
 * it. Reads and writes of the corner go through the Position2D made in the constructor, so code
 * that holds that object moves the box by changing it. The far edges are not stored; they are
 * worked out from corner and size at each call.
 */
#include "gfx/Rectangle2D.h"

#include "platform/text/Text.h"

namespace vt {

// The corner must exist before any other method runs, since the getters and setters use it without
// a null check.
Rectangle2D::Rectangle2D() : _position(make<Position2D>()) {}

Ref<Rectangle2D> Rectangle2D::Create(float x, float y, float width, float height)
{
    Ref<Rectangle2D> r = make<Rectangle2D>();
    r->setPosition(x, y);
    r->setSize(width, height);
    return r;
}

float Rectangle2D::getX() const
{
    return _position->_xPos;
}
float Rectangle2D::getY() const
{
    return _position->_yPos;
}
float Rectangle2D::getWidth() const
{
    return _width;
}
float Rectangle2D::getHeight() const
{
    return _height;
}
void Rectangle2D::setPosition(float x, float y)
{
    _position->setPosition(x, y);
}
void Rectangle2D::setPositionX(float x)
{
    _position->setPositionX(x);
}
void Rectangle2D::setPositionY(float y)
{
    _position->setPositionY(y);
}
void Rectangle2D::setSize(float width, float height)
{
    _width = width;
    _height = height;
}
void Rectangle2D::setWidth(float width)
{
    _width = width;
}
void Rectangle2D::setHeight(float height)
{
    _height = height;
}
void Rectangle2D::tween(const Position2D* from, const Position2D* to, double factor)
{
    // Only the corner changes here; width and height stay as they were.
    _position->tween(from, to, factor);
}
uint8_t Rectangle2D::containsX(const Position2D* p) const
{
    // With x = 10 and width = 5 this accepts 10 to 15, so two boxes that touch at 15 both contain
    // a point there.
    return getX() <= p->_xPos && p->_xPos <= getX() + _width;
}
uint8_t Rectangle2D::containsY(const Position2D* p) const
{
    return getY() <= p->_yPos && p->_yPos <= getY() + _height;
}
uint8_t Rectangle2D::contains(const Position2D* p) const
{
    return containsX(p) && containsY(p);
}

std::string Rectangle2D::toString() const
{
    return "Rectangle2D: [" + floatToText(getX()) + ", " + floatToText(getY()) + "] to [" +
           floatToText(getX() + _width) + ", " + floatToText(getY() + _height) + "]";
}

} // namespace vt
