// Render groups, the render queue and the sprite-rendering service: order
// of updating and drawing, names, removal, visibility, traces and counts.

#include "support/Headless.h"
#include "RenderHelpers.h"

#include "framework/GameKernel.h"
#include "gfx/ClippedRenderGroup.h"
#include "gfx/requests/ImageSprite.h"
#include "gfx/requests/RectangleRenderRequest.h"
#include "gfx/SpriteRenderingService.h"
#include "platform/Exception.h"
#include "platform/System.h"
#include "platform/media/gfx/Draw.h"

using namespace kxtest;

namespace vt {
namespace {

using Log = std::vector<std::string>;
using Rows = std::vector<std::string>;

// Requests made by the fixture write "name:event" entries into one shared log. A single comparison
// can therefore check the order of calls across several requests, and across updates, renders and
// removals. Tests clear the log between phases so that earlier entries do not count.
class RenderGroupTest : public HeadlessTest
{
protected:
    // The request is given the address of _log, so it must not be used after the fixture is gone.
    Ref<RecordingRequest> request(const std::string& name)
    {
        return make<RecordingRequest>(&_log, name);
    }
    /// The entries of the log that end with the suffix, suffix removed.
    Log only(const std::string& suffix)
    {
        Log out;
        // The size check comes first because the subtraction after it is unsigned and would wrap
        // round for an entry shorter than the suffix. For ":render", "A:render" gives "A" and
        // "A:update" is left out.
        for (const std::string& entry : _log)
            if (entry.size() > suffix.size() &&
                entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(entry.substr(0, entry.size() - suffix.size()));
        return out;
    }
    Log _log;
};

TEST_F(RenderGroupTest, QueueDrawsInOrderOfAddingUntilARemovalMovesTheLast)
{
    RenderQueue queue;
    for (const char* name : {"A", "B", "C", "D"})
        queue.add(request(name), name);
    queue.render(16, 0);
    EXPECT_EQ(only(":render"), (Log{"A", "B", "C", "D"}));
    Ref<AbstractRenderRequest> b = queue.getRequest("B");
    queue.remove(b.get(), 1);
    _log.clear();
    queue.render(16, 0);
    // Removal fills the gap with the last request instead of moving the rest up: taking B out of
    // A, B, C, D puts D in its place and leaves A, D, C. Code that relies on the drawing order
    // must allow for this.
    EXPECT_EQ(only(":render"), (Log{"A", "D", "C"}));
    // The name stays until another request takes it.
    EXPECT_EQ(queue.getRequest("B"), b.get());
    queue.add(request("B2"), "B");
    EXPECT_NE(queue.getRequest("B"), b.get());
    // Null is ignored; removing a stranger still tells it.
    EXPECT_EQ(queue.add(nullptr, "x"), nullptr);
    _log.clear();
    queue.remove(request("E").get(), 0);
    EXPECT_EQ(_log, (Log{"E:removed"}));
}

TEST_F(RenderGroupTest, QueueUpdatesCameraAroundEveryRequestVisibleOrNot)
{
    RenderQueue queue;
    Ref<RenderCamera> camera = stillCamera(0, 0);
    Ref<ImageSprite> target = ImageSprite::Create(nullptr, 100, 100);
    camera->setBehaviour(make<CameraBehaviour>());
    // The 0 keeps the camera from jumping to its target at once, so it is still at (0, 0) when the
    // queue first updates it.
    camera->setTarget(target, 0);
    queue.setCamera(camera);
    Ref<RecordingRequest> hidden = request("hidden");
    hidden->hide();
    // The debug message checked below starts with this identifier. Adding the request with an
    // empty name does not replace it.
    hidden->setIdentifier("hidden");
    queue.add(request("shown"), "");
    queue.add(hidden, "");
    queue.update(16);
    EXPECT_EQ(only(":update"), (Log{"shown", "hidden"}));
    // The default behaviour ran twice; its previous position is the
    // position after the first run.
    EXPECT_TRUE(camera->_previousPosition->equals(-10, 64));
    Log debug;
    setDebugSink([&](const std::string& line) { debug.push_back(line); });
    queue.render(16, 0);
    // The sink writes to a local of this test through a reference, so it is taken out again before
    // that local goes away.
    setDebugSink(nullptr);
    EXPECT_EQ(only(":render"), (Log{"shown"}));
    EXPECT_EQ(debug, (Log{"hidden is invisble"}));
    auto* shown = queue._renderObjects->getAs<RecordingRequest>(0);
    EXPECT_EQ(shown->lastCamera, camera.get());
    EXPECT_EQ(shown->lastNoCamera, 0);
    queue.render(16, 1); // clearAfter
    // Clearing drops the hidden request too, although it was not drawn.
    EXPECT_EQ(queue.countItems(), 0);
}

TEST_F(RenderGroupTest, GroupDrawsInOrderAddedWhateverTheZIndex)
{
    Ref<RenderGroup> group = make<RenderGroup>();
    Ref<RecordingRequest> low = request("low");
    Ref<RecordingRequest> high = request("high");
    high->setZIndex(9);
    low->setZIndex(0);
    group->add(high, "h");
    group->add(low, "");
    // Drawing before updating is deliberate in this test: the log shows that each call runs
    // through the items in the order added, independently of the other.
    group->render(0, nullptr, 1);
    group->update(16);
    EXPECT_EQ(_log, (Log{"high:render", "low:render", "high:update", "low:update"}));
    EXPECT_EQ(high->lastNoCamera, 1); // passed on as received
    EXPECT_EQ(high->getIndentifier(), "h");
    EXPECT_EQ(low->getIndentifier(), "");
    // The optional sort does order by z-index.
    group->sort(1);
    _log.clear();
    group->render(0, nullptr, 0);
    EXPECT_EQ(only(":render"), (Log{"low", "high"}));
}

TEST_F(RenderGroupTest, GroupRemovalKeepsNamesAndEmptiesNestedGroups)
{
    Ref<RenderGroup> outer = make<RenderGroup>();
    Ref<RenderGroup> inner = make<RenderGroup>();
    Ref<RecordingRequest> a = request("a");
    inner->add(a, "a");
    inner->add(request("b"), "");
    outer->add(inner, "inner");
    outer->add(request("c"), "c");
    outer->removeByName("c");
    EXPECT_EQ(_log, (Log{"c:removed"}));
    EXPECT_NE(outer->get("c"), nullptr);
    // A nested group counts as the items it holds, not as one more: with c gone, a and b remain.
    EXPECT_EQ(outer->countItems(), 2);
    // Removing a group also empties it and tells each of its items. The names inside it survive,
    // just as "c" did in the outer group.
    outer->remove(inner.get());
    EXPECT_EQ(_log, (Log{"c:removed", "a:removed", "b:removed"}));
    EXPECT_EQ(inner->countItems(), 0);
    EXPECT_EQ(inner->get("a"), a.get());
    EXPECT_EQ(outer->get("missing"), nullptr);
    try {
        outer->add(nullptr, "hero");
        // FAIL() returns from the test, so it is reached only when add() did not throw.
        FAIL() << "no failure";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot add item \"hero\" to group - null request");
    }
    // The null and the boxed string are skipped without an exception, unlike a null given to
    // add(). The outer group was empty by now, so d alone is counted.
    outer->addArray({Ref<Object>(request("d")), nullptr, box("not a request")});
    EXPECT_EQ(outer->countItems(), 1);
}

TEST_F(RenderGroupTest, InvisibleGroupHidesItsItemsButStillUpdatesThem)
{
    RenderQueue queue;
    Ref<RenderGroup> group = make<RenderGroup>();
    Ref<RecordingRequest> hiddenItem = request("hiddenItem");
    hiddenItem->setVisible(0);
    group->add(request("item"), "");
    group->add(hiddenItem, "");
    queue.add(group, "g");
    queue.render(0, 0);
    EXPECT_EQ(only(":render"), (Log{"item"}));
    // Hiding the group stops its items from being drawn, whatever their own flags say, while
    // updates still reach both.
    group->hide();
    _log.clear();
    queue.update(16);
    queue.render(0, 0);
    EXPECT_EQ(_log, (Log{"item:update", "hiddenItem:update"}));
}

TEST_F(RenderGroupTest, RequestsMayRemoveThemselvesWhileTheGroupRuns)
{
    /// Removes itself (and the next item) from its group on update.
    struct Quitter : RecordingRequest
    {
        using RecordingRequest::RecordingRequest;
        // After remove(this) the code still reads the members group and next. The group must
        // therefore keep a removed item alive until its update has returned, even when it held the
        // last reference.
        void update(float t) override
        {
            RecordingRequest::update(t);
            group->remove(this);
            group->remove(next);
        }
        // These are plain pointers, so the quitter keeps neither the group nor its neighbour
        // alive.
        RenderGroup* group = nullptr;
        AbstractRenderRequest* next = nullptr;
    };
    Ref<RenderGroup> group = make<RenderGroup>();
    Ref<Quitter> quitter = make<Quitter>(&_log, "quitter");
    Ref<RecordingRequest> next = request("next");
    quitter->group = group.get();
    quitter->next = next.get();
    group->add(quitter, "");
    group->add(next, "");
    group->add(request("last"), "");
    quitter = nullptr; // the group holds the last reference
    next = nullptr;
    group->update(16);
    // The neighbour was removed before its turn and is not updated, while "last" is neither
    // skipped nor updated twice.
    EXPECT_EQ(only(":update"), (Log{"quitter", "last"}));
    EXPECT_EQ(group->countItems(), 1);
    // The stored list itself must have shrunk as well: no empty slots may stay behind after the
    // run.
    EXPECT_EQ(group->_items.size(), 1u);
}

TEST_F(RenderGroupTest, TraceAndCountItems)
{
    RenderQueue queue;
    Ref<RenderGroup> ui = make<RenderGroup>();
    ui->setIdentifier("ui");
    ui->add(make<ImageSprite>(), "");
    EXPECT_EQ(ui->trace(), "RenderGroup.trace [ui] {\n    ImageSprite\n}\n");
    ui->add(make<ImageSprite>(), "");
    ui->add(make<ImageSprite>(), "");
    queue.add(ui, "ui");
    queue.add(make<ImageSprite>(), "");
    // Three sprites in the group and one beside it make 4; the group itself adds nothing.
    EXPECT_EQ(queue.countItems(), 4);
    // A nested group's trace is inserted whole, with its own final line break, and is not indented
    // further. This is why an empty line follows its closing brace.
    EXPECT_EQ(queue.trace(), "RenderQueue.trace {\nRenderGroup.trace [ui] {\n    ImageSprite\n"
                             "    ImageSprite\n    ImageSprite\n}\n\n    ImageSprite\n}");
}

TEST_F(RenderGroupTest, ClippedGroupClipsItsItemsToItsBoxInScreenCoordinates)
{
    openDisplay(12, 8);
    Ref<ClippedRenderGroup> clipped = ClippedRenderGroup::Create(2, 1, 4, 3);
    Ref<RectangleRenderRequest> rect = RectangleRenderRequest::Create(0, 0, 12, 8);
    rect->setBackgroundColor(255, 255, 255);
    clipped->add(rect, "");
    // Moving the group carries its items along: the box goes from (2, 1) to (3, 2) and the
    // rectangle from (0, 0) to (1, 1).
    clipped->move(1, 1);
    EXPECT_EQ(clipped->getX(), 3.0f);
    EXPECT_TRUE(rect->getPosition()->equals(1, 1));
    // A viewport smaller than the 12 x 8 display lets the last check tell restoring the previous
    // viewport from resetting it to the full screen.
    Draw::setViewport(0, 0, 11, 7);
    clipped->render(0, stillCamera(1, 1).get(), 0);
    // The camera at (1, 1) shifts the rectangle to cover the whole display but leaves the clip box
    // where it is, so white shows in columns 3-6 and rows 2-4.
    EXPECT_EQ(picture(0, 0, 12, 8),
              (Rows{"............", "............", "...####.....", "...####.....", "...####.....",
                    "............", "............", "............"}));
    int vx, vy, vw, vh;
    Draw::getViewport(vx, vy, vw, vh);
    EXPECT_EQ((std::vector<int>{vx, vy, vw, vh}), (std::vector<int>{0, 0, 11, 7}));
}

TEST_F(RenderGroupTest, ServiceNamesRequestsFindsGroupsAndRunsInTheKernel)
{
    GameKernel kernel;
    Ref<SpriteRenderingService> service = make<SpriteRenderingService>();
    kernel.addService(nullptr, service);
    EXPECT_TRUE(GameKernel::serviceImplements(service.get(), "update"));
    EXPECT_TRUE(GameKernel::serviceImplements(service.get(), "render"));
    EXPECT_EQ(kernel.getServiceByName("SpriteRenderingService"), service.get());

    Ref<RenderGroup> sprites = make<RenderGroup>();
    Ref<RecordingRequest> loose = request("loose");
    service->add(sprites, "sprites");
    service->add(loose, "loose");
    EXPECT_EQ(sprites->getIndentifier(), "sprites");
    EXPECT_EQ(service->getGroup("sprites"), sprites.get());
    // A name that belongs to a request other than a group gives null, the same as an unknown name.
    EXPECT_EQ(service->getGroup("loose"), nullptr);
    EXPECT_EQ(service->getGroup("none"), nullptr);
    sprites->add(request("inside"), "");
    kernel.update(16);
    kernel.render(16);
    // The kernel reaches the requests through the service, and the group's item comes first
    // because the group was added first.
    EXPECT_EQ(_log, (Log{"inside:update", "loose:update", "inside:render", "loose:render"}));

    // remove keeps the name findable; removeGroup forgets it.
    service->remove(sprites.get(), 0);
    EXPECT_EQ(service->getGroup("sprites"), sprites.get());
    service->add(sprites, "sprites");
    service->removeGroup("sprites");
    EXPECT_EQ(service->getGroup("sprites"), nullptr);
    EXPECT_EQ(service->countItems(), 1);

    service->setCameraPosition(3.9f, -2.7f); // nothing without a camera
    service->setCamera(stillCamera(0, 0));
    service->setCameraPosition(3.9f, -2.7f);
    // Fractions are cut off towards zero: 3.9 becomes 3 and -2.7 becomes -2, where rounding down
    // would give -3.
    EXPECT_TRUE(service->getCamera()->getPosition()->equals(3, -2));
}

} // namespace
} // namespace vt
