// Render bodies on the headless platform: the sprites that setImage makes,
// drawn by a running sprite-rendering service and moved frame by frame by a
// system while Right is held.

#include "components/RenderBodyComponent.h"
#include "entities/Entity.h"
#include "entities/EntityProcessingSystem.h"
#include "platform/media/Display.h"
#include "platform/media/Input.h"
#include "platform/media/image/Image.h"
#include "platform/reflect/Registry.h"
#include "support/GameServices.h"

#include <gtest/gtest.h>

using namespace vt;
using namespace kestrix;
using namespace kxtest;

namespace {

// Moves a body one pixel right on each pass while Right is held. The step counts passes, not
// elapsed time, so ten frames carry a body exactly ten pixels, which the test's expected positions
// depend on.
class MoveRightSystem : public EntityProcessingSystem
{
    VT_CLASS(MoveRightSystem, EntityProcessingSystem)
public:
    void processEntity(Entity* e) override
    {
        if (Input::keyDown(VK_RIGHT))
            e->getComponent<RenderBodyComponent>()->move(1, 0);
    }
    bool checkProcessing() override { return true; }
};

class ComponentSprites : public GameServicesTest
{
protected:
    void SetUp() override
    {
        GameServicesTest::SetUp();
        // processEntity uses the body it looks up without a null check, so it relies on this
        // declaration to hand it only entities that carry a RenderBodyComponent.
        registerClass<MoveRightSystem>("MoveRightSystem",
                                       "component_types=\"RenderBodyComponent\"");
        openDisplay(220, 144);
    }

    /// An image resource holding a 4 x 4 red square, as loaded.
    Ref<ImageResource> redSquare()
    {
        TempDir dir;
        Ref<Image> image = Image::load(dir.write(
            "red.png", pngBytes(*pixmapFrom({"rrrr", "rrrr", "rrrr", "rrrr"}, "r=FF0000"))));
        Ref<ImageResource> resource = make<ImageResource>();
        // The resource is filled in by hand and marked as loaded, so the body gets its image
        // without any content lookup.
        resource->_image = image;
        resource->_isLoaded = 1;
        return resource;
    }
};

TEST_F(ComponentSprites, BodiesMovedBySystemsMoveTheirSprites)
{
    Ref<RenderGroup> sprites(new RenderGroup());
    rendering->add(sprites, "sprites");
    Ref<ImageResource> red = redSquare();
    // The local Ref to each body ends with its loop pass, so these plain pointers stay valid only
    // while the entities hold the components.
    std::vector<RenderBodyComponent*> bodies;
    for (int x : {20, 60}) {
        Entity* e = entities->createEntity();
        Ref<RenderBodyComponent> body = RenderBodyComponent::Create(red);
        ASSERT_TRUE(body->getSprite());
        body->move(float(x), 30);
        sprites->add(Ref<AbstractRenderRequest>(body->getSprite()), "");
        e->addComponent(body);
        e->refresh();
        bodies.push_back(body.get());
    }
    entities->addSystem(make<MoveRightSystem>());
    kernel->start();
    // One feed is enough: the key counts as down through all ten frames until the matching release
    // below.
    Input::feedKey(VK_RIGHT, true);
    for (int i = 0; i < 10; ++i) {
        Display::clear(0, 0, 0);
        frame();
    }
    Input::feedKey(VK_RIGHT, false);
    for (RenderBodyComponent* body : bodies)
        EXPECT_EQ(body->getSprite()->getX(), body->x_pos);
    // 20 + 10 passes of 1 px = 30, exact in a float.
    EXPECT_EQ(bodies[0]->x_pos, 30.0f);
    // Each square 10 px on from where it started, nothing left behind.
    for (int x : {30, 70}) {
        // For x = 30 this reads columns 29 to 34 of the square's second row. The square fills 30
        // to 33, so the dot at each end shows that it is neither wider nor shifted.
        EXPECT_EQ(picture(x - 1, 31, 6, 1, 0xFF0000), (std::vector<std::string>{".####."})) << x;
        // x - 10 is the square's starting column, 20 or 60, which must be back to the black each
        // frame is cleared to.
        EXPECT_EQ(pixel(x - 10, 31), 0u) << x;
    }
}

} // namespace
