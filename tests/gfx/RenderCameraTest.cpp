// Cameras: bounds, jumping to a target, the default behaviour and the
// follow behaviour's dead zone, speeds and vertical steps.

#include "RenderHelpers.h"
#include "support/Headless.h"

#include "gfx/SpriteRenderingService.h"
#include "gfx/cameras/FollowEntityCameraBehaviour.h"
#include "gfx/requests/ImageSprite.h"

#include <algorithm>
#include <cmath>

using namespace kxtest;

namespace vt {
namespace {

class RenderCameraTest : public HeadlessTest
{
protected:
    /// The gameplay screen's camera: 440 x 144 (showing 220 x 72).
    static Ref<RenderCamera> gameCamera() { return RenderCamera::Create(440, 144, 0, 0); }
    static Ref<ImageSprite> targetAt(float x, float y)
    {
        return ImageSprite::Create(nullptr, int(x), int(y));
    }
};

TEST_F(RenderCameraTest, JumpToTargetCentresAndClampsToBounds)
{
    Ref<RenderCamera> camera = gameCamera();
    Ref<ImageSprite> target = targetAt(500, 300);
    camera->setTarget(target, 0);
    camera->setBounds(0, 0, 1000, 200);
    camera->jumpToTarget();
    EXPECT_TRUE(camera->getPosition()->equals(390, 128));
    EXPECT_EQ(camera->isInLeftBounds(), 1);
    EXPECT_EQ(camera->isInRightBounds(), 1);
    EXPECT_EQ(camera->isInBottomBounds(), 0); // 128 + 72 reaches 200
    EXPECT_EQ(camera->isInTopBounds(), 1);
    // Left of the bounds goes to the left edge.
    target->setPosition(20, 300);
    camera->jumpToTarget();
    EXPECT_TRUE(camera->getPosition()->equals(0, 128));

    // A new camera keeps the empty bounds at (0, 0).
    Ref<RenderCamera> fresh = gameCamera();
    fresh->setTarget(targetAt(500, 300), 1);
    EXPECT_TRUE(fresh->getPosition()->equals(-220, -72));
    EXPECT_EQ(fresh->hasTarget(), 1);
    Ref<Position2D> relative = fresh->getTargetPosition();
    EXPECT_TRUE(relative->equals(720, 372));
}

TEST_F(RenderCameraTest, NullTargetIsIgnoredAndDefaultBehaviourCentresTheTarget)
{
    Ref<RenderCamera> camera = gameCamera();
    EXPECT_EQ(camera->getTargetPosition(), nullptr);
    camera->jumpToTarget(); // nothing without a target
    camera->update(16);
    EXPECT_TRUE(camera->getPosition()->equals(0, 0));
    Ref<ImageSprite> target = targetAt(500, 300);
    camera->setTarget(target, 0);
    camera->setTarget(nullptr, 1);
    EXPECT_EQ(camera->getTarget(), target.get());
    camera->update(16);
    EXPECT_TRUE(camera->getPosition()->equals(390, 264)); // not clamped
    EXPECT_TRUE(camera->_previousPosition->equals(0, 0));
}

TEST_F(RenderCameraTest, FollowBehaviourBuildsItsBoxesFromTheTileSize)
{
    Ref<RenderCamera> camera = gameCamera();
    Ref<FollowEntityCameraBehaviour> follow = FollowEntityCameraBehaviour::Create(16, 16);
    camera->setBehaviour(follow);
    EXPECT_EQ(follow->_innerBounds->toString(), "Rectangle2D: [86, 20] to [118, 84]");
    EXPECT_EQ(follow->_outerBounds->toString(), "Rectangle2D: [54, -28] to [118, 36]");
    camera->setTarget(targetAt(500, 300), 0);
    EXPECT_TRUE(camera->getPosition()->equals(382, 256));

    // Given to the camera before its tile size: boxes of size 0.
    Ref<FollowEntityCameraBehaviour> early = make<FollowEntityCameraBehaviour>();
    gameCamera()->setBehaviour(early);
    EXPECT_EQ(early->_innerBounds->getWidth(), 0.0f);
}

class FollowTest : public RenderCameraTest
{
protected:
    void SetUp() override
    {
        RenderCameraTest::SetUp();
        camera = gameCamera();
        follow = FollowEntityCameraBehaviour::Create(16, 16);
        camera->setBehaviour(follow);
        camera->setBounds(-1000, -1000, 5000, 5000);
        camera->setPosition(0, 0);
        target = targetAt(100, 40); // inside the inner box (86..118, 20..84)
        camera->_target = target;
    }
    float x() const { return camera->getX(); }
    float y() const { return camera->getY(); }

    Ref<RenderCamera> camera;
    Ref<FollowEntityCameraBehaviour> follow;
    Ref<ImageSprite> target;
};

TEST_F(FollowTest, TargetInsideTheDeadZoneLeavesTheCameraStill)
{
    for (int i = 0; i < 5; ++i)
        camera->update(16);
    EXPECT_TRUE(camera->getPosition()->equals(0, 0));
}

TEST_F(FollowTest, RightwardMoveRunsAtSpeedThenCoastsAndRoundsUp)
{
    target->setPosition(130, 40); // right of the box
    camera->update(16);
    EXPECT_FLOAT_EQ(x(), 1.2f);
    camera->update(16);
    EXPECT_FLOAT_EQ(x(), 2.4f);          // two updates a frame: 2.4 pixels
    target->setPosition(2.4f + 100, 40); // back inside
    camera->update(16);
    EXPECT_FLOAT_EQ(follow->_xSpeed, 1.19f);
    int updates = 1;
    while (follow->_xSpeed != 0 && updates < 500) {
        target->setPosition(x() + 100, 40);
        camera->update(16);
        ++updates;
    }
    EXPECT_EQ(x(), std::ceil(x())); // stopped on a whole pixel
    EXPECT_GT(updates, 100);

    // At the right edge of the bounds it does not start.
    camera->setBounds(0, 0, 220, 500);
    follow->_xSpeed = 0;
    camera->setPosition(0, 0);
    target->setPosition(130, 40);
    camera->update(16);
    EXPECT_EQ(x(), 0.0f);
}

TEST_F(FollowTest, LeftwardMoveStopsAtTheFirstUpdateInside)
{
    target->setPosition(50, 40);
    camera->update(16);
    camera->update(16);
    EXPECT_FLOAT_EQ(x(), -2.4f);
    target->setPosition(x() + 100, 40);
    camera->update(16);
    EXPECT_EQ(follow->_xSpeed, 0.0f);
    EXPECT_FLOAT_EQ(x(), -2.4f);
}

TEST_F(FollowTest, DropMovesTheCameraDownOneTileStep)
{
    // Below the inner box (20..84) and the outer one (-28..36): the step
    // hurries.
    target->setPosition(100, 90);
    camera->update(16);
    EXPECT_FLOAT_EQ(y(), 1.2f);
    int updates = 1;
    while (follow->_ySpeed != 0 && updates < 100) {
        target->setPosition(100, 30 + y()); // inside both boxes from now on
        camera->update(16);
        ++updates;
    }
    EXPECT_EQ(updates, 14); // 14 x 1.2 >= 16
    EXPECT_EQ(follow->_yMoveOffset, 0.0f);

    // Below the inner box but inside the outer box's rows: 1.0 per update.
    Ref<RenderCamera> slow = gameCamera();
    Ref<FollowEntityCameraBehaviour> slowFollow = FollowEntityCameraBehaviour::Create(16, 16);
    slow->setBehaviour(slowFollow);
    slow->setBounds(-1000, -1000, 5000, 5000);
    slow->setPosition(0, 0);
    slowFollow->_outerBounds->setPosition(54, -28);
    slowFollow->_outerBounds->setSize(64, 200); // make the outer box reach the target
    slow->_target = targetAt(100, 90);
    int steps = 0;
    do {
        slow->update(16);
        ++steps;
    } while (slowFollow->_ySpeed != 0 && steps < 100);
    EXPECT_EQ(steps, 16);
    EXPECT_FLOAT_EQ(slow->getY(), 16.0f);
}

// Whatever a move would carry it to, the camera stops at the edge of its
// bounds (220 x 72 shown): a coast or a vertical step that started inside
// them never shows what lies past a zone's wall, and a camera that already
// stands past an edge (a zone narrower than the view) goes no further.
TEST_F(FollowTest, AMoveStopsAtTheEdgeOfTheBounds)
{
    struct Case
    {
        const char* name;
        float boundsWidth, boundsHeight, startX, startY;
        float targetX, targetY; // relative to the camera, for the first update
        float restX, restY;
        float xSpeed = 0; // a coast carried over from before (a zone change)
    };
    const Case cases[] = {
        {"a coast to the right", 300, 500, 60, 0, 130, 40, 80, 0},
        {"a chase to the left", 300, 500, 1, 0, 50, 40, 0, 0},
        {"a step down", 500, 77, 0, 0, 100, 90, 0, 5},
        {"a step up", 500, 500, 0, 3, 100, -20, 0, 0},
        {"a zone narrower than the view", 100, 500, -120, 0, 100, 40, -120, 0, 1.0f},
    };
    for (const Case& c : cases) {
        follow->_ySpeed = follow->_yMoveOffset = 0;
        follow->_xSpeed = c.xSpeed;
        camera->setBounds(0, 0, c.boundsWidth, c.boundsHeight);
        camera->setPosition(int(c.startX), int(c.startY));
        target->setPosition(c.startX + c.targetX, c.startY + c.targetY);
        float maxX = -1e9f, minX = 1e9f, maxY = -1e9f, minY = 1e9f;
        for (int i = 0; i < 400; ++i) {
            camera->update(16);
            // From then on inside the dead zone: a rightward move coasts on.
            target->setPosition(x() + 100, y() + 40);
            maxX = std::max(maxX, x());
            minX = std::min(minX, x());
            maxY = std::max(maxY, y());
            minY = std::min(minY, y());
        }
        EXPECT_EQ(x(), c.restX) << c.name;
        EXPECT_EQ(y(), c.restY) << c.name;
        EXPECT_LE(maxX, std::max(c.startX, c.boundsWidth - 220)) << c.name;
        EXPECT_GE(minX, std::min(c.startX, 0.0f)) << c.name;
        EXPECT_LE(maxY, std::max(c.startY, c.boundsHeight - 72)) << c.name;
        EXPECT_GE(minY, 0.0f) << c.name;
        EXPECT_EQ(follow->_xSpeed, 0.0f) << c.name;
        EXPECT_EQ(follow->_ySpeed, 0.0f) << c.name;
    }
}

// A shake draws the camera from its position plus the offset, but the view
// it shows stays within the bounds (220 x 72 shown): at an edge the camera
// shakes inwards only, and a view already past an edge (a zone narrower than
// the view) goes no further out. Without bounds it shakes freely.
TEST_F(RenderCameraTest, AShakenViewStaysWithinTheBounds)
{
    struct Case
    {
        const char* name;
        float boundsX, boundsY, boundsWidth, boundsHeight, restX, restY;
    };
    const Case cases[] = {
        {"in the middle", 0, 0, 1000, 500, 300, 200},
        {"at the left and top edges", 100, 40, 1000, 500, 100, 40},
        {"at the right and bottom edges", 0, 0, 1000, 500, 780, 428},
        {"in a zone narrower and lower than the view", 0, 0, 100, 50, -120, -22},
    };
    const Ref<Object> source = make<Object>(); // the shake's source
    for (const Case& c : cases) {
        Ref<RenderCamera> camera = gameCamera();
        camera->setBounds(c.boundsX, c.boundsY, c.boundsWidth, c.boundsHeight);
        camera->setPosition(int(c.restX), int(c.restY));
        const float lowX = std::min(c.restX, c.boundsX), lowY = std::min(c.restY, c.boundsY);
        const float highX = std::max(c.restX, c.boundsX + c.boundsWidth - 220);
        const float highY = std::max(c.restY, c.boundsY + c.boundsHeight - 72);
        for (float dx : {-2.0f, -0.5f, 0.0f, 0.5f, 2.0f})
            for (float dy : {-2.0f, 0.0f, 1.5f}) {
                camera->setShake(source.get(), dx, dy);
                EXPECT_EQ(camera->getX(), std::clamp(c.restX + dx, lowX, highX)) << c.name;
                EXPECT_EQ(camera->getY(), std::clamp(c.restY + dy, lowY, highY)) << c.name;
            }
        camera->clearShake(source.get());
        EXPECT_TRUE(camera->getPosition()->equals(c.restX, c.restY)) << c.name;
        EXPECT_EQ(camera->getX(), c.restX) << c.name;
    }
    // In the middle the whole offset shows; at the left edge only its inward half.
    Ref<RenderCamera> edge = gameCamera();
    edge->setBounds(0, 0, 1000, 500);
    edge->setShake(source.get(), -2, 2);
    EXPECT_EQ(edge->getX(), 0.0f);
    EXPECT_EQ(edge->getY(), 2.0f);
    Ref<RenderCamera> unbounded = RenderCamera::Create(440, 144, 100, 40);
    unbounded->setShake(source.get(), 2, -2);
    EXPECT_EQ(unbounded->getX(), 102.0f);
    EXPECT_EQ(unbounded->getY(), 38.0f);
}

TEST_F(RenderCameraTest, QueueDrawsThroughItsCamera)
{
    openDisplay(8, 8);
    Ref<SpriteRenderingService> service = make<SpriteRenderingService>();
    service->setCamera(RenderCamera::Create(8, 8, 2, 3));
    service->add(ImageSprite::Create(solidStrip(1, 1, {0xFFFFFF}), 5, 5), "");
    service->render(16);
    EXPECT_EQ(pixel(3, 2), 0xFFFFFFu);
    EXPECT_EQ(pixel(5, 5), 0u);
}

} // namespace
} // namespace vt
