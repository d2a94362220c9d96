// Sprite behaviours and the sprite-behaviour service.

#include "support/Headless.h"

#include "framework/GameKernel.h"
#include "gfx/requests/ImageSprite.h"
#include "gfx/behaviours/MoveSpriteBehaviour.h"
#include "gfx/behaviours/ParallelSpriteBehaviour.h"
#include "gfx/behaviours/PhysicsMoveSpriteBehaviour.h"
#include "gfx/behaviours/PixelMoveSpriteBehaviour.h"
#include "gfx/behaviours/SequentialSpriteBehaviour.h"
#include "gfx/behaviours/SpriteBehaviourService.h"
#include "platform/Exception.h"

using namespace kxtest;

namespace vt {
namespace {

using Log = std::vector<std::string>;

// Drives sprite behaviours by hand through update() calls in place of a running clock, then checks
// where the sprite stands, when isFinished() turns 1 and in what order callbacks arrive. A fresh
// sprite comes with every test, so positions start from its initial state. The tests of composites
// and of the service use Steps, whose instances share one log, so the interleaving of several
// behaviours is compared as a single list.
class SpriteBehaviourTest : public HeadlessTest
{
protected:
    Ref<ImageSprite> sprite = make<ImageSprite>();
};

/// Ends after `length` updates; writes "<name>" to a log on each update.
class Steps : public SpriteBehaviour
{
public:
    Steps(Log* log, std::string name, int length)
        : _log(log), _name(std::move(name)), _length(length)
    {
    }
    void update(float) override
    {
        // Logged before the count is checked, so the update that ends the behaviour leaves an
        // entry too: length 2 gives two entries.
        _log->push_back(_name);
        // The count is not reset on a second run. With length 2 it goes to 3 on the next update,
        // and >= ends the run at once where == would no longer match.
        if (++_count >= _length)
            finished();
    }
    void onStart() override { _log->push_back(_name + ":start"); }
    void onFinish() override
    {
        SpriteBehaviour::onFinish();
        _log->push_back(_name + ":finish");
    }

private:
    // Borrowed: the log is a local of the test and must outlive the behaviour.
    Log* _log;
    std::string _name;
    int _length;
    int _count = 0;
};

TEST_F(SpriteBehaviourTest, PhysicsMoveFallsUnderGravityForItsDuration)
{
    Ref<PhysicsMoveSpriteBehaviour> b =
        PhysicsMoveSpriteBehaviour::Create(sprite, 1, -3, 500, 0.25f);
    // Gravity joins the vertical speed before the move: -3 + 0.25 = -2.75, then a further -2.5
    // gives -5.25.
    b->update(200);
    EXPECT_TRUE(sprite->getPosition()->equals(1, -2.75f));
    b->update(200);
    EXPECT_TRUE(sprite->getPosition()->equals(2, -5.25f));
    b->update(100); // 500 summed: not more than the duration yet
    EXPECT_EQ(b->isFinished(), 0);
    // The sum is now 501, past the duration of 500.
    b->update(1);
    EXPECT_EQ(b->isFinished(), 1);
}

TEST_F(SpriteBehaviourTest, MoveTakesEqualStepsToItsPoint)
{
    Ref<MoveSpriteBehaviour> b = MoveSpriteBehaviour::Create(sprite, 10, 5, 0.01f);
    // Bounds the loop below, so a behaviour that does not finish fails the test instead of hanging
    // it.
    int updates = 0;
    while (!b->isFinished() && updates < 100) {
        b->update(1000); // one step per update whatever the time
        ++updates;
    }
    EXPECT_EQ(updates, 10);
    EXPECT_TRUE(sprite->getPosition()->equals(10, 5));
}

TEST_F(SpriteBehaviourTest, PixelMoveEndsAfterItsNumberOfUpdates)
{
    Ref<PixelMoveSpriteBehaviour> b = PixelMoveSpriteBehaviour::Create(sprite, 2, 1, 3, 1);
    b->update(16);
    b->update(16);
    EXPECT_EQ(b->isFinished(), 0);
    b->update(16);
    EXPECT_EQ(b->isFinished(), 1);
    // Three updates of (2, 1) each.
    EXPECT_TRUE(sprite->getPosition()->equals(6, 3));
    EXPECT_EQ(b->_transitionFunction(0.5f, 10, 4, 0), 12.0f); // linear
    Ref<PixelMoveSpriteBehaviour> never = PixelMoveSpriteBehaviour::Create(sprite, 0, 0, 0, 3);
    for (int i = 0; i < 5; ++i)
        never->update(16);
    // A count of 0 does not mean finished at once: five updates leave it running.
    EXPECT_EQ(never->isFinished(), 0);
    // Type 3 keeps the default function, which fails when called.
    EXPECT_THROW(never->_transitionFunction(0.5f, 0, 1, 0), Exception);
    never->setTransition(AbstractSpriteBehaviour::TRANSITION_EASE_IN);
    // Half way along, ease-in has covered a quarter of the change: 10 + 4 * 0.25 = 11, against 12
    // for linear.
    EXPECT_EQ(never->_transitionFunction(0.5f, 10, 4, 0), 11.0f);
}

TEST_F(SpriteBehaviourTest, ParallelFinishesTheUpdateAfterItsLastChild)
{
    Log log;
    Ref<ParallelSpriteBehaviour> p = ParallelSpriteBehaviour::Create();
    p->update(16); // no children: nothing
    EXPECT_EQ(p->isFinished(), 0);
    p->Add(make<Steps>(&log, "a", 2));
    p->Add(make<Steps>(&log, "b", 4));
    int updates = 0;
    while (!p->isFinished() && updates < 20) {
        p->update(16);
        ++updates;
    }
    // "b" ends in update 4, and the group notices in update 5, which logs nothing.
    EXPECT_EQ(updates, 5);
    EXPECT_EQ(log, (Log{"a", "b", "a", "b", "b", "b"}));
}

TEST_F(SpriteBehaviourTest, SequentialRepeatsPassesWithoutResettingChildren)
{
    Log log;
    Ref<SequentialSpriteBehaviour> s = SequentialSpriteBehaviour::Create(1);
    s->Add(make<Steps>(&log, "A", 2));
    s->Add(make<Steps>(&log, "B", 1));
    int updates = 0;
    while (!s->isFinished() && updates < 20) {
        s->update(16);
        ++updates;
    }
    // The argument 1 asks for one repeat. In the second pass A's count is already at its limit, so
    // A takes one update instead of two.
    EXPECT_EQ(log, (Log{"A", "A", "B", "A", "B"}));
    EXPECT_EQ(updates, 5);
}

TEST_F(SpriteBehaviourTest, ServiceRunsBehavioursAndHidesTargetsWhenAsked)
{
    GameKernel kernel;
    Ref<SpriteBehaviourService> service = make<SpriteBehaviourService>();
    kernel.addService(nullptr, service);
    EXPECT_TRUE(GameKernel::serviceImplements(service.get(), "update"));
    EXPECT_FALSE(GameKernel::serviceImplements(service.get(), "render"));
    Log log;
    Ref<Steps> shortOne = make<Steps>(&log, "short", 1);
    shortOne->setTarget(sprite);
    shortOne->hideOnFinish();
    service->add(shortOne);
    service->add(make<Steps>(&log, "long", 2));
    kernel.update(16);
    // add() starts a behaviour at once, ahead of the first kernel update. "short" also finishes
    // inside its own turn, before "long" is updated.
    EXPECT_EQ(log, (Log{"short:start", "long:start", "short", "short:finish", "long"}));
    EXPECT_EQ(sprite->isVisible(), 0);
    EXPECT_EQ(service->_behaviours.size(), 1u);
    kernel.update(16);
    EXPECT_TRUE(service->_behaviours.empty());
    // Targets that are not requests are dropped.
    shortOne->setTarget(box("text"));
    EXPECT_EQ(shortOne->getTarget(), nullptr);
    service->add(make<Steps>(&log, "again", 5));
    // init() empties the list although "again" still has five updates to go.
    service->init();
    EXPECT_TRUE(service->_behaviours.empty());
}

} // namespace
} // namespace vt
