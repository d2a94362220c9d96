// Render requests and sprites: defaults, drawing state, frame sets, the
// camera rule and tiled images, on the headless renderer.

#include "RenderHelpers.h"
#include "support/Headless.h"

#include "gfx/requests/ImageSprite.h"
#include "gfx/requests/TileImageRequest.h"
#include "gfx/resources/AnimationResource.h"
#include "gfx/resources/ResourceDefinition.h"
#include "platform/Exception.h"
#include "platform/System.h"
#include "platform/media/gfx/Draw.h"

using namespace kxtest;

namespace vt {
namespace {

using Rows = std::vector<std::string>;

// Drives sprites and tiled images on the headless renderer and checks them by pixels read back, by
// the state left in Draw and by the fields of the animation runner. A sprite takes an animation
// resource, play picks a frame set by name, update moves time and the previous position on, and
// render draws the current frame. The order matters: a resource must be set before play has an
// effect, and a frame set shows its frame only after an update. The drawing state is shared by all
// draws, so some tests set or read it directly.
class ImageSpriteTest : public HeadlessTest
{
protected:
    /// A resource of one frame set [4, 5, 6] at 100 ms per frame.
    static Ref<AnimationResource> walkAnimation(int loopCount)
    {
        Ref<AnimationResource> anim = make<AnimationResource>();
        anim->_frameTime = 100;
        anim->_loopCount = loopCount;
        anim->_frameSets["walk"] = {4, 5, 6};
        // A second set of a single frame, so a test can switch away from walk and see a set start
        // afresh.
        anim->_frameSets["idle"] = {1};
        return anim;
    }
};

TEST_F(ImageSpriteTest, NewSpriteHasDefaultsAndThePlatformBlendMode)
{
    // Set before the sprite is made, to show that a new sprite reports the mode current in Draw
    // and not a fixed default.
    Draw::setBlend(BLEND_LIGHT);
    Ref<ImageSprite> sprite = make<ImageSprite>();
    EXPECT_EQ(sprite->getColor(), 0xFFFFFF);
    EXPECT_EQ(sprite->getAlpha(), 1.0f);
    EXPECT_EQ(sprite->gXScale(), 1.0f);
    EXPECT_EQ(sprite->gYScale(), 1.0f);
    EXPECT_EQ(sprite->GetRotation(), 0.0f);
    EXPECT_EQ(sprite->getZIndex(), 1);
    EXPECT_EQ(sprite->isVisible(), 1);
    EXPECT_EQ(sprite->isIgnoringCamera(), 0);
    EXPECT_EQ(sprite->getBlendMode(), BLEND_LIGHT);
    EXPECT_EQ(sprite->getClass()->getName(), "ImageSprite");
}

TEST_F(ImageSpriteTest, ResetAppearanceKeepsBlendModeAndHandle)
{
    Ref<ImageSprite> sprite = make<ImageSprite>();
    sprite->setBlendMode(3)->setColorHex("#102030")->SetAlpha(0.5f)->SetScale(2, 3);
    sprite->SetHandle(4, 4);
    sprite->SetRotation(90);
    EXPECT_EQ(sprite->getColor(), 0x102030);
    // The reset covers colour, alpha, scale and rotation; the blend mode and the handle set above
    // must come through it unchanged.
    sprite->resetAppearance();
    EXPECT_EQ(sprite->getBlendMode(), 3);
    EXPECT_EQ(sprite->_xHandle, 4.0f);
    EXPECT_EQ(sprite->_yHandle, 4.0f);
    EXPECT_EQ(sprite->getColor(), 0xFFFFFF);
    EXPECT_EQ(sprite->getAlpha(), 1.0f);
    EXPECT_EQ(sprite->gXScale(), 1.0f);
    EXPECT_EQ(sprite->GetRotation(), 0.0f);
    // Wrong-length colour text is white.
    EXPECT_EQ(sprite->setColorHex("#12345")->getColor(), 0xFFFFFF);
}

TEST_F(ImageSpriteTest, UpdateKeepsThePreviousAndRenderDrawsTheCurrentPosition)
{
    Ref<ImageSprite> sprite = ImageSprite::Create(nullptr, 3, 4);
    sprite->resetPosition(1, 2);
    // resetPosition moves the previous position along with the current one, so no trace of the
    // starting point (3, 4) is left.
    EXPECT_EQ(sprite->getPreviousPosition()->_xPos, 1.0f);
    sprite->move(5, 5);
    sprite->update(16);
    // Moving by (5, 5) from (1, 2) gives (6, 7), which update then stores as the previous
    // position.
    EXPECT_TRUE(sprite->getPreviousPosition()->equals(6, 7));
    sprite->setPosition(10, 20);
    sprite->render(0.5, nullptr, 0);
    // A tween at 0.5 from (6, 7) to (10, 20) would give (8, 13.5); the sprite is drawn at its
    // current position whatever the fraction.
    EXPECT_TRUE(sprite->getTweenedPosition()->equals(10, 20));
    // The getters hand out the sprite's own objects.
    sprite->getPosition()->setPosition(1, 1);
    EXPECT_EQ(sprite->getX(), 1.0f);
}

TEST_F(ImageSpriteTest, FrameSetAdvancesOneFrameAtATimeAndStopsOnItsLastFrame)
{
    Ref<ImageSprite> sprite = make<ImageSprite>();
    sprite->setAnimation(walkAnimation(2));
    sprite->play("walk", 1.0f);
    std::vector<int> shown;
    for (int i = 0; i < 11; ++i) {
        sprite->update(60);
        shown.push_back(sprite->_frame);
    }
    // At 60 ms an update and 100 ms a frame the clock reads 60, 120 (step, 20 left), 80, 140
    // (step, 40 left), then exactly 100, which also steps and wraps to frame 4. The second pass
    // repeats this, and the tenth update ends the set on frame 6 instead of wrapping.
    EXPECT_EQ(shown, (std::vector<int>{4, 5, 5, 6, 4, 4, 5, 5, 6, 6, 6}));
    EXPECT_EQ(sprite->_animationRunner->_playing, 0);
    // Neither the name still playing nor an ended one restarts the set.
    sprite->play("walk", 1.0f);
    sprite->update(500);
    EXPECT_EQ(sprite->_frame, 6);
    EXPECT_EQ(sprite->_animationRunner->_playing, 0);
    sprite->play("idle", 1.0f);
    // An update of no time is enough to put the first frame of a newly started set on the sprite.
    sprite->update(0);
    EXPECT_EQ(sprite->_frame, 1);
}

TEST_F(ImageSpriteTest, LoopCountsAndCarriedTime)
{
    struct Case
    {
        int loopCount;
        int passes; // frames shown before it stops, at one frame per update
    };
    // Loop counts 0 and 1 both mean a single pass of three frames; 3 means three passes, so nine
    // updates of 100 ms. The last frame gets its full time before the runner stops.
    for (Case c : {Case{0, 3}, Case{1, 3}, Case{3, 9}}) {
        Ref<ImageSprite> sprite = make<ImageSprite>();
        sprite->setAnimation(walkAnimation(c.loopCount));
        sprite->play("walk", 1);
        int updates = 0;
        // The limit of 100 updates turns a set that never stops into a failed expectation instead
        // of a hang.
        while (sprite->_animationRunner->_playing && updates < 100) {
            sprite->update(100);
            ++updates;
        }
        EXPECT_EQ(updates, c.passes) << c.loopCount;
    }
    Ref<ImageSprite> forever = make<ImageSprite>();
    // A loop count of -1 repeats without end: 50 updates are more than 16 passes, and the set
    // still plays.
    forever->setAnimation(walkAnimation(-1));
    forever->play("walk", 1);
    for (int i = 0; i < 50; ++i)
        forever->update(100);
    EXPECT_EQ(forever->_animationRunner->_playing, 1);

    // 250 ms against 100 ms per frame: one frame, 150 ms kept.
    Ref<ImageSprite> sprite = make<ImageSprite>();
    sprite->setAnimation(walkAnimation(-1));
    sprite->play("walk", 1);
    sprite->update(250);
    EXPECT_EQ(sprite->_frame, 5);
    EXPECT_EQ(sprite->_animationRunner->_frameTime, 150.0f);
}

TEST_F(ImageSpriteTest, UnknownFrameSetAndSetFrameTime)
{
    Ref<ImageSprite> sprite = make<ImageSprite>();
    sprite->setFrame(7);
    sprite->setAnimation(walkAnimation(-1));
    sprite->play("nothing", 1);
    sprite->update(1000);
    // An unknown name leaves the frame the sprite had, even after a long update.
    EXPECT_EQ(sprite->_frame, 7);
    sprite->play("walk", 1);
    sprite->setFrameTime(10);
    sprite->update(10);
    // 10 ms steps from frame 4 to 5 only because setFrameTime replaced the resource's 100 ms, and
    // it must be called after play to last.
    EXPECT_EQ(sprite->_frame, 5);
    // Playing another name takes the resource's frame time again.
    sprite->play("idle", 1);
    EXPECT_EQ(sprite->_animationRunner->_animationFrameTime, 100.0f);
}

TEST_F(ImageSpriteTest, PlayWithoutAnimationResourceChangesNothing)
{
    Ref<ImageSprite> sprite = make<ImageSprite>();
    sprite->setFrame(3);
    sprite->play("walk", 1); // no resource: nothing to read the set from
    EXPECT_EQ(sprite->_animationRunner->_currentAnim, "");
    EXPECT_EQ(sprite->_animationRunner->_playing, 0);
    sprite->update(100);
    EXPECT_EQ(sprite->_frame, 3);
    // The name was not taken, so once a resource is set the set starts.
    sprite->setAnimation(walkAnimation(-1));
    sprite->play("walk", 1);
    sprite->update(0);
    EXPECT_EQ(sprite->_frame, 4);
}

TEST_F(ImageSpriteTest, DrawsItsFrameThroughTheCameraUnlessItIgnoresIt)
{
    openDisplay(16, 8);
    Ref<Image> strip = solidStrip(2, 2, {0xFF0000, 0x00FF00});
    Ref<ImageSprite> sprite = ImageSprite::Create(strip, 6, 3);
    sprite->setFrame(1);
    Ref<RenderCamera> camera = stillCamera(4, 2);
    sprite->render(0, camera.get(), 0);
    // The camera at (4, 2) is subtracted from the sprite's (6, 3), so the green 2 by 2 frame
    // starts at (2, 1).
    EXPECT_EQ(picture(0, 0, 8, 3, 0x00FF00), (Rows{"........", "..##....", "..##...."}));
    // Cleared before each further render, so that a pixel found afterwards can only come from that
    // render.
    Display::clear(0, 0, 0);
    sprite->render(0, camera.get(), 1); // the no-camera flag
    EXPECT_EQ(pixel(6, 3), 0x00FF00u);
    Display::clear(0, 0, 0);
    sprite->ignoreCamera(1);
    sprite->render(0, camera.get(), 0);
    EXPECT_EQ(pixel(6, 3), 0x00FF00u);
    // Were the camera still applied, the frame would cover this pixel, as it did in the first
    // render.
    EXPECT_EQ(pixel(2, 1), 0u);
}

// A frame the image lacks draws nothing, and is said once, naming the
// image; a frame set's frames the image lacks are said once where the set
// starts, naming the animation's resource file.
TEST_F(ImageSpriteTest, FramesTheImageLacksAreSaidOnce)
{
    openDisplay(8, 8);
    std::vector<std::string> said;
    // Collects the debug lines in a local vector by reference, so the sink has to be taken off
    // again before the test returns.
    setDebugSink([&](const std::string& line) { said.push_back(line); });
    Ref<Image> strip = solidStrip(2, 2, {0xFF0000, 0x00FF00});
    strip->setSource("the image pair (file pair.png)");
    Ref<ImageSprite> sprite = ImageSprite::Create(strip, 0, 0);
    // Frame 5 comes twice to show that the repeat is not said again, while -1 is a different frame
    // and gets its own line.
    for (int frame : {1, 5, 5, -1}) {
        sprite->setFrame(frame);
        sprite->render(0, nullptr, 0);
    }
    EXPECT_EQ(pixel(0, 0), 0x00FF00u) << "frame 1 drew; 5 and -1 drew nothing over it";
    const std::string tail = " of the image pair (file pair.png), which has 2 frames (0 to 1), so "
                             "it draws nothing";
    EXPECT_EQ(said, (std::vector<std::string>{"A sprite shows frame 5" + tail,
                                              "A sprite shows frame -1" + tail}));

    said.clear();
    Ref<AnimationResource> anim = walkAnimation(0);
    Ref<ResourceDefinition> d = make<ResourceDefinition>();
    d->_namespace = "t";
    d->_name = "walker";
    d->setSource("res.vask", 3);
    anim->init(d);
    anim->_frameSets["walk"] = {0, 7, -2, 1};
    sprite->setAnimation(anim);
    // Playing idle in between makes walk a new start in the second pass too; otherwise the name
    // still playing would be ignored and the single message would prove nothing.
    for (int pass = 0; pass < 2; ++pass) {
        sprite->play("idle", 1.0f);
        sprite->play("walk", 1.0f);
        sprite->render(0, nullptr, 0);
    }
    EXPECT_EQ(said, (std::vector<std::string>{
                        "In the animation t.walker (resource file res.vask, line 3), the frame set "
                        "walk shows frames outside the 2 of the image pair (file pair.png) (0 to "
                        "1): 7, -2; the sprite draws nothing while it shows them"}));
    setDebugSink(nullptr);
}

TEST_F(ImageSpriteTest, HiddenOrImagelessSpriteStillLeavesItsDrawingState)
{
    openDisplay(8, 8);
    Ref<ImageSprite> sprite = ImageSprite::Create(solidStrip(2, 2, {0xFF0000}), 0, 0);
    sprite->setBlendMode(BLEND_ALPHA)->setColorRGB(1, 2, 3)->SetAlpha(0.25f)->SetScale(2, 2);
    sprite->SetRotation(30);
    sprite->SetHandle(1, 1);
    sprite->hide();
    // Hiding stops only the drawing of pixels. The sprite's colour, blend mode, alpha, scale,
    // rotation and handle still go into Draw, where a later draw that sets none of its own picks
    // them up.
    sprite->render(0, nullptr, 0);
    EXPECT_EQ(pixel(0, 0), 0u);
    DrawState state = Draw::save();
    EXPECT_EQ((std::vector<int>{state.colorR, state.colorG, state.colorB}),
              (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(state.blend, BLEND_ALPHA);
    EXPECT_EQ(state.alpha, 0.25f);
    EXPECT_EQ(state.scaleX, 2.0f);
    EXPECT_EQ(state.rotation, 30.0f);
    EXPECT_EQ(state.handleX, 1.0f);
}

TEST_F(ImageSpriteTest, TileImageTilesTheViewportOrItsOwnArea)
{
    openDisplay(8, 6);
    Ref<Image> dot = imageFrom({"#.", ".."}, "#=FFFFFF .=000000");
    Ref<TileImageRequest> tiles = TileImageRequest::Create(dot, 1, 1, 0, 0);
    // The camera is never applied to a tiled image.
    tiles->render(0, stillCamera(50, 50).get(), 0);
    // With no area set, the 2 by 2 tile repeats over the whole 8 by 6 display; its white pixel
    // starts at (1, 1) and so falls on the odd columns and rows.
    EXPECT_EQ(picture(0, 0, 8, 6),
              (Rows{"........", ".#.#.#.#", "........", ".#.#.#.#", "........", ".#.#.#.#"}));
    Display::clear(0, 0, 0);
    tiles->setDimensions(4, 3);
    tiles->setOffset(1, 0);
    tiles->render(0, nullptr, 0);
    // The area covers columns 1 to 4 and rows 1 to 3. The offset of 1 shifts the white pixels to
    // columns 2 and 4, and the next one, at column 6, is cut off.
    EXPECT_EQ(picture(0, 0, 8, 6),
              (Rows{"........", "..#.#...", "........", "..#.#...", "........", "........"}));
    int vx, vy, vw, vh;
    Draw::getViewport(vx, vy, vw, vh);
    // The viewport must be the whole display again after tiling into an area, or later draws would
    // be cut to that area.
    EXPECT_EQ((std::vector<int>{vx, vy, vw, vh}), (std::vector<int>{0, 0, 8, 6}));
}

/// An animation that ends after a number of updates and counts them.
class CountingAnimation : public AbstractSpriteAnimation
{
public:
    explicit CountingAnimation(int length) : _length(length) {}
    void setParent(Object* parent) override { this->parent = parent; }
    void update(float) override
    {
        // The count is never reset, so once the length is reached each further pass ends on its
        // first update.
        if (++updates >= _length)
            finished();
    }
    Object* parent = nullptr;
    int updates = 0;

private:
    int _length;
};

TEST_F(ImageSpriteTest, AnimationHandlerRunsAnimationsInTurnWithRepeats)
{
    Ref<ImageSprite> sprite = make<ImageSprite>();
    Ref<CountingAnimation> a = make<CountingAnimation>(2);
    Ref<CountingAnimation> b = make<CountingAnimation>(1);
    sprite->addAnimation(a);
    sprite->addAnimation(b);
    // The limit counts the repeats after the first pass, so 1 gives two passes in all.
    sprite->getAnimationHandler()->_repeatLimit = 1;
    EXPECT_EQ(a->parent, sprite.get());
    for (int i = 0; i < 10; ++i)
        sprite->update(16);
    // a twice, b once, then one more pass in which each ends at once.
    EXPECT_EQ(a->updates, 3);
    EXPECT_EQ(b->updates, 2);
    EXPECT_EQ(sprite->getAnimationHandler()->isFinished(), 1);

    Ref<AnimationHandler> broken = AnimationHandler::Create(nullptr);
    // Adding to a handler without a sprite is accepted; the exception comes only with the update.
    broken->add(nullptr);
    try {
        broken->update(16);
        FAIL() << "no failure";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid sprite in AnimationHandler.update()");
    }
}

} // namespace
} // namespace vt
