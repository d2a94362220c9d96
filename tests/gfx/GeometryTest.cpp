// Position2D and Rectangle2D.

#include "gfx/Rectangle2D.h"
#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vt {
namespace {

// Checks points and rectangles by plain numbers: vector arithmetic done in place, angles in
// degrees, hit tests that count the edges as inside, tweens that jump to the from position, and
// the printed text. Objects are changed step by step within a test, so later expectations rest on
// the earlier calls.
TEST(Position2D, ArithmeticAndMagnitude)
{
    Ref<Position2D> p = Position2D::Create(3, 4);
    EXPECT_EQ(p->getMagnitude(), 5);
    EXPECT_EQ(p->getSquaredMagnitude(), 25);
    p->normalize();
    EXPECT_FLOAT_EQ(p->_xPos, 0.6f);
    EXPECT_FLOAT_EQ(p->_yPos, 0.8f);
    p->setPosition(1.5f, 2.75f);
    EXPECT_EQ(p->_xPos, 1.5f);
    EXPECT_EQ(p->_yPos, 2.75f);
    Ref<Position2D> q = p->clone();
    q->addValue(1, 1);
    q->multiply(2);
    // (1.5, 2.75) plus 1 is (2.5, 3.75), doubled (5, 7.5); p keeps its values, so the clone shares
    // nothing with it.
    EXPECT_EQ(q->equals(5, 7.5f), 1);
    EXPECT_EQ(p->equals(1.5f, 2.75f), 1);
    q->subtractPosition(p.get());
    q->divide(0.5f);
    // (5, 7.5) less p is (3.5, 4.75), and dividing by 0.5 doubles that to (7, 9.5).
    EXPECT_EQ(q->equals(7, 9.5f), 1);
    EXPECT_FLOAT_EQ(p->getDot(q.get()), 1.5f * 7 + 2.75f * 9.5f);
    EXPECT_FLOAT_EQ(Position2D::Create(0, 0)->getDistance(Position2D::Create(6, 8).get()), 10);
    Ref<Position2D> zero = Position2D::Create(0, 0);
    zero->normalize();
    // A zero vector has no direction: normalizing it gives NaN, not zero.
    EXPECT_TRUE(std::isnan(zero->_xPos));
}

TEST(Position2D, RotationInWholeDegrees)
{
    struct Case
    {
        float x, y;
        int degrees;
    };
    // The angle runs from the positive x axis toward positive y, within -180 to 180; (1, 1.9) lies
    // at about 62.24 degrees and gives 62.
    for (Case c :
         {Case{0, 1, 90}, Case{-1, 0, 180}, Case{1, -1, -45}, Case{1, 1.9f, 62}, Case{1, 0, 0}})
        EXPECT_EQ(Position2D::Create(c.x, c.y)->getRotation(), c.degrees) << c.x << "," << c.y;
}

TEST(Position2D, InRectangleIncludesEdges)
{
    struct Case
    {
        float x, y;
        int inside;
    };
    for (Case c : {Case{0, 0, 1}, Case{10, 10, 1}, Case{5, 10, 1}, Case{10.01f, 5, 0},
                   Case{-0.01f, 5, 0}, Case{5, 10.5f, 0}})
        EXPECT_EQ(Position2D::Create(c.x, c.y)->inRectangle(0, 0, 10, 10), c.inside)
            << c.x << "," << c.y;
}

TEST(Position2D, TweenTakesTheFromPositionAndPrints)
{
    Ref<Position2D> a = Position2D::Create(1, 2), b = Position2D::Create(9, 9);
    Ref<Position2D> p = Position2D::Create(5, 5);
    p->tween(a.get(), b.get(), 0.5);
    // Halfway between the two would be (5, 5.5); the fraction has no effect here.
    EXPECT_EQ(p->equals(1, 2), 1);
    EXPECT_EQ(Position2D::Create(1.5f, -2)->toString(), "POSITION2D[1.5, -2]");
}

TEST(Rectangle2D, ContainsEdgesAndPrints)
{
    Ref<Rectangle2D> r = Rectangle2D::Create(0, 0, 10, 5);
    EXPECT_EQ(r->contains(Position2D::Create(10, 5).get()), 1);
    EXPECT_EQ(r->contains(Position2D::Create(-0.5f, 2).get()), 0);
    EXPECT_EQ(r->containsX(Position2D::Create(3, 99).get()), 1);
    EXPECT_EQ(r->containsY(Position2D::Create(3, 99).get()), 0);
    Ref<Rectangle2D> s = Rectangle2D::Create(1, 2, 3, 4);
    // The last two arguments of Create are width and height, so the printed far corner is 1 + 3
    // and 2 + 4.
    EXPECT_EQ(s->toString(), "Rectangle2D: [" + floatToText(1) + ", " + floatToText(2) + "] to [" +
                                 floatToText(4) + ", " + floatToText(6) + "]");
    EXPECT_EQ(s->toString(), "Rectangle2D: [1, 2] to [4, 6]");
    // The target may be null, as the rectangle just moves to the first position.
    s->tween(Position2D::Create(7, 8).get(), nullptr, 0.3);
    EXPECT_EQ(s->getX(), 7);
    EXPECT_EQ(s->getY(), 8);
    Ref<Rectangle2D> empty = make<Rectangle2D>();
    EXPECT_EQ(empty->getWidth(), 0);
    // Even a rectangle of no size holds its own corner, since the edges count.
    EXPECT_EQ(empty->contains(Position2D::Create(0, 0).get()), 1);
}

} // namespace
} // namespace vt
