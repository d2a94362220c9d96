// The combat rules on entities the test makes: timers, deaths, victory,
// particles and paths, through the systems in the gameplay screen's order.

#include "components/AttackableComponent.h"
#include "components/BossComponent.h"
#include "components/HealthComponent.h"
#include "components/ParticleGeneratorComponent.h"
#include "components/PathFollowerComponent.h"
#include "components/PlayerComponent.h"
#include "components/RecentlyDamagedComponent.h"
#include "components/RenderBodyComponent.h"
#include "content/ContentDb.h"
#include "content/EntityFactory.h"
#include "content/VaskFile.h"
#include "entities/Entity.h"
#include "entities/EntitySystem.h"
#include "entities/World.h"
#include "framework/GameEvent.h"
#include "game/Register.h"
#include "game/screens/GameplayScreen.h"
#include "platform/reflect/Registry.h"
#include "support/GameServices.h"

#include <gtest/gtest.h>

using namespace vt;
using namespace kestrix;
using namespace kxtest;

namespace {

// Collects event names in arrival order, so comparing the whole list checks which events came, how
// often, and that no other subscribed event did.
class Counter : public Object
{
    VT_CLASS(Counter, Object)
public:
    void seen(GameEvent* e) { names.push_back(e->name); }
    std::vector<std::string> names;
};

// Runs the gameplay screen's systems in a bare world, without loading a level. Tests build
// entities by hand, advance time with frames() and read the results from components, the session
// and the counter.
class CombatRules : public GameServicesTest
{
protected:
    void SetUp() override
    {
        GameServicesTest::SetUp();
        registerGameTypes();
        // The callbacks below name their method by the string "seen", so it is registered with the
        // class first.
        registerClass<Counter>("Counter").method("seen", &Counter::seen);
        rendering->add(Ref<AbstractRenderRequest>(new RenderGroup()), "sprites");
        rendering->add(Ref<AbstractRenderRequest>(new RenderGroup()), "ui");
        EntityFactory::setWorld(entities->getWorld());
        Ref<EntityTemplate> boom = EntityTemplate::Create("enemy_exploded_base", "", "");
        content->getContentDb()->registerGameObjectTemplate(boom);
        // The systems are created by class name, which is why the game types are registered
        // beforehand, and are added in the order the screen lists them.
        for (const std::string& name : GameplayScreen::systemClassNames())
            entities->addSystem(cast<EntitySystem>(Class::forName(name)->create()));
        entities->initializeSystems();
        for (const char* e : {"PLAYER_DIED", "PLAYER_WON", "EVENT_ENTITY_DESTROYED"})
            events->addCallback(e, counter, "seen");
        kernel->start();
    }
    void TearDown() override
    {
        // The factory's world is set outside the fixture, so it is cleared before the services go
        // and does not carry over into the next test.
        EntityFactory::setWorld(nullptr);
        GameServicesTest::TearDown();
    }
    // Returns an entity without components. After adding some, the tests call refresh() again
    // before they run a frame.
    Entity* spawn()
    {
        Entity* e = entities->createEntity();
        e->refresh();
        return e;
    }
    // Each frame is 16 ms, so 40 frames are 640 ms.
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            entities->update(16);
    }
    // GoogleTest builds a new fixture for each test, so the list starts out empty.
    Ref<Counter> counter{new Counter()};
};

TEST_F(CombatRules, RecordsExpireAfterTheirTimerRuns)
{
    struct Case
    {
        float timer;
        // The timer divided by 33 and rounded up: 500 needs 16 runs (528 ms), 400 needs 13 (429
        // ms), and 5 ends in the first.
        int runs;
    } cases[] = {{500, 16}, {400, 13}, {5, 1}};
    for (const Case& c : cases) {
        Entity* e = spawn();
        e->addComponent(RecentlyDamagedComponent::Create(c.timer, 0));
        e->refresh();
        int runs = 0; // one 33 ms update is one run; the entity is taken in the first
        // The limit of 100 turns a record that never expires into a failed comparison instead of
        // an endless loop.
        while (e->getComponent<RecentlyDamagedComponent>() && runs < 100) {
            entities->update(33);
            ++runs;
        }
        EXPECT_EQ(runs, c.runs) << c.timer;
    }
}

TEST_F(CombatRules, AHitToExactlyZeroKillsThePlayer)
{
    Entity* p = spawn();
    p->setTag("player");
    p->addComponent(Ref<PlayerComponent>(new PlayerComponent()));
    Ref<HealthComponent> health(new HealthComponent());
    health->max_health = 6;
    health->current_health = 2;
    p->addComponent(health);
    p->addComponent(Ref<RenderBodyComponent>(new RenderBodyComponent()));
    p->refresh();
    // Gives the systems one frame with the unhurt player before the damage record arrives.
    frames(1);
    // The second argument is the damage: 2 health minus 2 is exactly 0, the boundary this test is
    // about.
    p->addComponent(RecentlyDamagedComponent::Create(400, 2));
    p->refresh();
    frames(1);
    EXPECT_EQ(counter->names, std::vector<std::string>{"PLAYER_DIED"});
    frames(1);
    EXPECT_EQ(entities->getEntityByTag("player"), nullptr) << "gone at the next frame";
}

TEST_F(CombatRules, AFinalBossWinsOnce)
{
    // The second final boss goes through the same steps, and the list must still hold a single
    // win.
    for (int i = 0; i < 2; ++i) {
        Entity* boss = spawn();
        Ref<BossComponent> b(new BossComponent());
        b->is_final_boss = 1;
        boss->addComponent(b);
        boss->refresh();
        frames(1);
        // The boss is deleted directly, with no damage involved, so its removal alone has to bring
        // the win.
        entities->getWorld()->deleteEntity(boss);
        frames(1);
    }
    EXPECT_EQ(counter->names, std::vector<std::string>{"PLAYER_WON"});
}

TEST_F(CombatRules, ThreePunchesOnThreeHealth)
{
    Entity* enemy = spawn();
    Ref<HealthComponent> health(new HealthComponent());
    health->current_health = 3;
    enemy->addComponent(health);
    enemy->addComponent(Ref<AttackableComponent>(new AttackableComponent()));
    enemy->refresh();
    for (int punch = 0; punch < 3; ++punch) {
        // Each record takes 1 health, so the enemy goes from 3 to 2, 1 and 0, and dies on the
        // third.
        enemy->addComponent(RecentlyDamagedComponent::Create(500, 1));
        enemy->refresh();
        // 640 ms outlasts the 528 ms that a 500 ms record takes to expire, so each punch meets an
        // enemy with no record pending.
        frames(40);
    }
    // Three hits give one destroyed event, and the defeat is counted once as well.
    EXPECT_EQ(counter->names, std::vector<std::string>{"EVENT_ENTITY_DESTROYED"});
    EXPECT_EQ(session->getInt("stats.enemies_defeated"), 1);
}

TEST_F(CombatRules, ParticlesOnceAndPathsThatLoop)
{
    Entity* e = spawn();
    Ref<ParticleGeneratorComponent> gen(new ParticleGeneratorComponent());
    gen->min_particles = 3;
    gen->max_particles = 5;
    gen->min_frame = -1;
    e->addComponent(gen);
    e->refresh();
    // Three frames expose repeated generation: even the minimum of 3 particles a frame would make
    // 9, above the limit of 5.
    frames(3);
    EXPECT_GE(gen->_particles.size(), 3u);
    EXPECT_LE(gen->_particles.size(), 5u);
    size_t made = gen->_particles.size();
    // Every particle has one item in the sprites group, so the two counts must match.
    EXPECT_EQ(rendering->getGroup("sprites")->countItems(), int(made)) << "generated once";
    // Deleting the generator's entity must also take its particles out of the sprites group by the
    // next frame.
    entities->getWorld()->deleteEntity(e);
    frames(1);
    EXPECT_EQ(rendering->getGroup("sprites")->countItems(), 0) << "swept";

    Entity* walker = spawn();
    Ref<RenderBodyComponent> body(new RenderBodyComponent());
    body->_sprite = ImageSprite::Create(nullptr, 0, 0);
    walker->addComponent(body);
    Ref<PathFollowerComponent> path(new PathFollowerComponent());
    // The [p] group is the path and its subgroups are the points: 32 pixels left, then 32 back, at
    // 1 pixel a frame.
    path->points =
        VaskFile::Load(
            "[p] { [a] { x_speed = -1; x_distance = 32; } [b] { x_speed = 1; x_distance = 32; } }")
            ->m_Groups[0];
    // Called by hand here, once the points are set and before the component joins the entity.
    path->afterCreate();
    walker->addComponent(path);
    walker->refresh();
    // Stops one frame short of the first point's distance: 31 of 32 pixels done, still on point 0.
    frames(31); // taken and moved from the first frame on
    EXPECT_EQ(path->_currentPointNumber, 0);
    EXPECT_EQ(body->x_pos, -31.0f);
    frames(1);
    EXPECT_EQ(path->_currentPointNumber, 1) << "after 32 frames";
    EXPECT_EQ(body->x_pos, -32.0f);
    frames(32);
    // After the last point the index wraps to 0, and the two opposite legs cancel out, so the body
    // is back at x 0.
    EXPECT_EQ(path->_currentPointNumber, 0) << "paths loop";
    EXPECT_EQ(body->x_pos, 0.0f);
}

} // namespace
