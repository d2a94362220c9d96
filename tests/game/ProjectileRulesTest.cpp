// Launchers, projectiles, health bars and teleporters on entities the test
// makes, through
// the gameplay screen's systems in its order, with no map (no walls).

#include "components/AttackableComponent.h"
#include "components/CollidableBodyComponent.h"
#include "components/HealthBarComponent.h"
#include "components/HealthComponent.h"
#include "components/PlayerComponent.h"
#include "components/ProjectileComponent.h"
#include "components/ProjectileLauncherComponent.h"
#include "components/RecentlyDamagedComponent.h"
#include "components/RenderBodyComponent.h"
#include "components/ZoneTeleporterComponent.h"
#include "content/ContentDb.h"
#include "content/EntityFactory.h"
#include "entities/ComponentTypeManager.h"
#include "entities/Entity.h"
#include "entities/EntitySystem.h"
#include "entities/World.h"
#include "game/Register.h"
#include "game/screens/GameplayScreen.h"
#include "gfx/VeltrumGfx.h"
#include "gfx/requests/ImageSprite.h"
#include "platform/media/Input.h"
#include "platform/media/image/Image.h"
#include "platform/media/image/Pixmap.h"
#include "platform/reflect/Registry.h"
#include "support/GameServices.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vt;
using namespace kestrix;
using namespace kxtest;

namespace {

// Runs gameplay rules against a live world: each test builds entities by hand, advances the clock
// in fixed steps, then reads components back. SetUp loads the content files and adds the gameplay
// systems in the screen's order, leaving out player movement. Tests mostly set component fields
// directly, so what they check comes from the systems during an update. Deletions are only queued
// until the next update, so an entity can still be inspected in the frame that kills it, and its
// pointer must not be used after that.
class ProjectileRules : public GameServicesTest
{
protected:
    // The order of steps matters. Types are registered before systems are looked up by name,
    // content sources are added before loadContent reads them, the two render groups exist before
    // any system draws into them, and the factory has its world before the first update can spawn
    // from a template. The systems are added in a loop and initialized together afterwards.
    void SetUp() override
    {
        GameServicesTest::SetUp();
        registerGameTypes();
        VeltrumGfx::initGraphics(220, 144, 2.0f, 60, 1, 32, 1, 3);
        content->addComponentsFile("data/content_db/components.vask");
        content->addTemplateDirectory("data/content_db/");
        content->loadContent();
        resources->loadResourceFile("data/resource_db/entities/resources.vask", true);
        rendering->add(Ref<AbstractRenderRequest>(new RenderGroup()), "sprites");
        rendering->add(Ref<AbstractRenderRequest>(new RenderGroup()), "ui");
        EntityFactory::setWorld(entities->getWorld());
        // The player stays where it is put: without a map it would fall.
        for (const std::string& name : GameplayScreen::systemClassNames())
            if (name != "PlayerMovementSystem")
                entities->addSystem(cast<EntitySystem>(Class::forName(name)->create()));
        entities->initializeSystems();
        kernel->start();
    }
    // The factory holds the world in static state, so it is cleared before the base class tears
    // down. Otherwise it would carry this test's world pointer into the next test.
    void TearDown() override
    {
        EntityFactory::setWorld(nullptr);
        GameServicesTest::TearDown();
    }
    // Delta is in milliseconds. The default of 16 is what the timing sums in the tests rely on, so
    // frames(40) stands for 640 ms.
    void frames(int n, float delta = 16)
    {
        for (int i = 0; i < n; ++i)
            entities->update(delta);
    }
    // A width of 0 or less gives a body with a position but no sprite. The launcher uses this, and
    // so does the health bar case that needs an entity with nothing to draw.
    static Ref<RenderBodyComponent> bodyAt(float x, float y, int w, int h)
    {
        Ref<RenderBodyComponent> body(new RenderBodyComponent());
        body->x_pos = x;
        body->y_pos = y;
        // The size passed in is kept only as the size of the image, so a test that wants a larger
        // shot has to replace the sprite.
        if (w > 0) {
            body->_sprite = ImageSprite::Create(Image::fromPixmap(Pixmap(w, h)), int(x), int(y));
            body->sprite_alpha = 1;
        }
        return body;
    }
    // The countdown starts at the full interval, so a new launcher stays quiet until that much
    // time has passed rather than firing in its first frame.
    Entity* launcher(const std::string& direction, float interval)
    {
        Entity* e = entities->createEntity();
        e->addComponent(bodyAt(100, 200, 0, 0));
        Ref<ProjectileLauncherComponent> l(new ProjectileLauncherComponent());
        l->projectile_type = "launcher_shot";
        l->direction = direction;
        l->interval = l->_current_interval = interval;
        e->addComponent(l);
        e->refresh();
        return e;
    }
    /// A 10 x 6 shot at (x, y), already with its sprite.
    Entity* shot(float x, float y, float velocity, float lifespan, int strength)
    {
        Entity* e = entities->createEntity();
        e->addComponent(bodyAt(x, y, 10, 6));
        Ref<ProjectileComponent> p(new ProjectileComponent());
        p->x_velocity = velocity;
        p->lifespan = lifespan;
        // The two values part ways in flight. attack_strength is the damage written into each
        // victim's record, while _current_health is the store that each hit drains. A shot of 3
        // that has already spent 1 still records 3 on its next victim.
        p->attack_strength = p->_current_health = strength;
        e->addComponent(p);
        e->refresh();
        return e;
    }
    /// An enemy whose box is w x h at (x, y).
    Entity* enemy(float x, float y, float w, float h, int health, bool bar = false,
                  int imageWidth = 16)
    {
        Entity* e = entities->createEntity();
        e->addComponent(bodyAt(x, y, imageWidth, 16));
        Ref<CollidableBodyComponent> box(new CollidableBodyComponent());
        box->x_pos = x, box->y_pos = y, box->width = w, box->height = h;
        e->addComponent(box);
        Ref<HealthComponent> hp(new HealthComponent());
        hp->max_health = hp->current_health = health;
        hp->has_health_bar = bar;
        e->addComponent(hp);
        e->addComponent(Ref<AttackableComponent>(new AttackableComponent()));
        e->refresh();
        return e;
    }
    // Returns a copy, so callers may delete the entities while looping over it. The bag can be
    // null, which the loop condition treats as no shots.
    std::vector<Entity*> shots() const
    {
        std::vector<Entity*> out;
        ObjectBag* bag = entities->getEntitiesWithComponent(
            ComponentTypeManager::getTypeFor(ProjectileComponent::staticClass()));
        for (int i = 0; bag && i < bag->getSize(); ++i)
            out.push_back(dynamic_cast<Entity*>(bag->get(i)));
        return out;
    }
    /// Active and not queued for deletion (queued ones are removed at the
    /// start of the next update, and their objects reused).
    bool alive(Entity* e) const
    {
        ObjectBag* deleted = entities->getWorld()->getDeletedEntities();
        for (int i = 0; i < deleted->getSize(); ++i)
            if (deleted->get(i) == e)
                return false;
        return e && e->isActive();
    }
};

TEST_F(ProjectileRules, LaunchersFireOncePerExpiryAndAimByExactDirection)
{
    // A 2.5 s frame fires once; the overshoot makes the next frame fire too.
    Entity* l = launcher("", 1000);
    frames(1, 2500);
    EXPECT_EQ(shots().size(), 1u);
    EXPECT_FLOAT_EQ(l->getComponent<ProjectileLauncherComponent>()->_current_interval, -500);
    frames(1, 16);
    EXPECT_EQ(shots().size(), 2u);
    frames(1, 16);
    EXPECT_EQ(shots().size(), 2u) << "468 ms to go";

    struct Case
    {
        const char* direction;
        float x, velocity;
        int frame;
    } cases[] = {{"left", 100, -2, 1}, {"Left", 116, 2, 0}, {"right", 116, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        for (Entity* s : shots())
            entities->getWorld()->deleteEntity(s);
        entities->getWorld()->deleteEntity(l);
        // A zero-length update flushes the queued deletions without advancing any countdown, so
        // the old launcher cannot add to the count in the next check.
        frames(1, 0);
        l = launcher(c.direction, 1000);
        // One millisecond past the interval: 1000 - 1001 = -1 fires exactly once and leaves 999.
        frames(1, 1001);
        ASSERT_EQ(shots().size(), 1u);
        Entity* s = shots().front();
        auto* body = s->getComponent<RenderBodyComponent>();
        EXPECT_FLOAT_EQ(s->getComponent<ProjectileComponent>()->x_velocity, c.velocity);
        EXPECT_EQ(body->frame, c.frame);
        EXPECT_FLOAT_EQ(body->y_pos, 206);
        EXPECT_NEAR(body->x_pos, c.x, 2.0f) << "placed, then perhaps moved once";
    }
}

TEST_F(ProjectileRules, LifespansAndFades)
{
    Entity* instant = shot(0, 0, 1, 0, 1);
    Entity* forever = shot(0, 40, 1, -1, 1);
    Entity* fading = shot(0, 80, 1, 160, 1);
    fading->getComponent<ProjectileComponent>()->fade_out = 1;
    frames(1);
    EXPECT_FALSE(alive(instant)) << "0 ends in the first frame";
    // Ten updates have now run, so the fading shot is exactly 160 ms old. Its alpha has reached 0,
    // but expiry needs an age greater than the lifespan, so it goes only in the eleventh update.
    frames(9);
    EXPECT_TRUE(alive(fading)) << "160 ms lived is not over 160";
    EXPECT_NEAR(fading->getComponent<RenderBodyComponent>()->getSprite()->getAlpha(), 0.0f, 1e-4);
    frames(1);
    EXPECT_FALSE(alive(fading));
    // A negative lifespan never expires. Moving 1 pixel per update, the shot has made 1 + 9 + 1 +
    // 300 = 311 steps from x 0, which is the position checked below.
    frames(300);
    EXPECT_TRUE(alive(forever));
    EXPECT_FLOAT_EQ(forever->getComponent<RenderBodyComponent>()->x_pos, 311);
}

// Victims in a row share one spot, so the shot reaches them all in the same update and only their
// order separates them. The expected hits depend on their being met in the order they were made.
TEST_F(ProjectileRules, StrengthPiercesKillsAndStopsAtTheFirstSurvivor)
{
    struct Case
    {
        int strength;
        std::vector<int> healths;
        std::vector<bool> hit;
        bool shotLives;
    } cases[] = {
        {3, {1, 2}, {true, true}, false},  // 3 - 1 = 2 left, then a kill of 2 costs the rest
        {3, {1, 1}, {true, true}, true},   // 1 left: it flies on
        {2, {3, 1}, {true, false}, false}, // a survivor zeroes it
        {3, {1, -99, 2}, {true, false, true}, false}, // -99: a pending record, passed
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row);
        // Rows are 100 pixels apart, so survivors left over from one row stay out of the next
        // shot's way.
        const float y = 100.0f * float(row++);
        std::vector<Entity*> victims;
        for (int h : c.healths) {
            Entity* v = enemy(20, y, 16, 16, h < 0 ? 5 : h);
            if (h < 0) {
                // The damage of 7 differs from every strength in the table, so the check below can
                // tell this older record from one the shot has just written.
                v->addComponent(RecentlyDamagedComponent::Create(10000, 7));
                v->refresh();
            }
            victims.push_back(v);
        }
        Entity* s = shot(10, y + 4, 2, -1, c.strength);
        frames(1);
        for (size_t i = 0; i < victims.size(); ++i) {
            auto* record = victims[i]->getComponent<RecentlyDamagedComponent>();
            // A victim counts as hit only if its record carries the shot's full strength. Even a
            // killed victim can be read here, because its removal waits for the next update.
            bool fresh = record && record->damage_done == c.strength;
            EXPECT_EQ(fresh, c.hit[i]) << i;
        }
        EXPECT_EQ(alive(s), c.shotLives);
        if (alive(s))
            entities->getWorld()->deleteEntity(s);
        frames(40); // records run out, deaths settle
    }
}

TEST_F(ProjectileRules, TheLaneIsTheShotsRow)
{
    // A shot at y 509 flying left from x 100, boxes under its nose.
    struct Case
    {
        float y, h;
        bool hit;
    } cases[] = {{512, 16, false}, {493, 16, true}, {496, 32, true}, {510, 16, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        Entity* box = enemy(90, c.y, 16, c.h, 5);
        Entity* s = shot(100, 509, -2, -1, 1);
        frames(1);
        EXPECT_EQ(box->getComponent<RecentlyDamagedComponent>() != nullptr, c.hit);
        EXPECT_EQ(alive(s), !c.hit);
        entities->getWorld()->deleteEntity(box);
        if (alive(s))
            entities->getWorld()->deleteEntity(s);
        frames(1);
    }

    // A leftward launcher with a box of its own shoots itself at once.
    Entity* l = launcher("left", 1000);
    Ref<CollidableBodyComponent> own(new CollidableBodyComponent());
    own->x_pos = 100, own->y_pos = 200, own->width = own->height = 16;
    l->addComponent(own);
    l->refresh();
    frames(1, 1001);
    frames(2);
    EXPECT_NE(l->getComponent<RecentlyDamagedComponent>(), nullptr);
}

TEST_F(ProjectileRules, APlayerInTheShotIsKnockedBackOncePerRecord)
{
    Entity* p = entities->createEntity();
    // The player is found by this tag, so the component alone would not be enough.
    p->setTag("player");
    p->addComponent(bodyAt(50, 106, 16, 16));
    Ref<PlayerComponent> state(new PlayerComponent());
    state->_direction = PlayerComponent::DIRECTION_RIGHT;
    p->addComponent(state);
    Ref<HealthComponent> hp(new HealthComponent());
    hp->max_health = hp->current_health = 6;
    p->addComponent(hp);
    p->refresh();
    frames(1);

    // The player's top-left on the shot's far edges counts.
    Entity* first = shot(38, 100, 2, -1, 1);
    first->getComponent<ProjectileComponent>()->can_harm_player = 1;
    frames(1);
    EXPECT_FALSE(alive(first));
    auto* record = p->getComponent<RecentlyDamagedComponent>();
    ASSERT_NE(record, nullptr);
    EXPECT_FLOAT_EQ(record->damage_timer, 250);
    auto* body = p->getComponent<RenderBodyComponent>();
    // The player faced right at x 50, so the knock-back moves it 2.5 to the left and also turns it
    // round.
    EXPECT_FLOAT_EQ(body->x_pos, 47.5f) << "thrown back from the facing side";
    EXPECT_EQ(state->_direction, PlayerComponent::DIRECTION_LEFT);

    // A wide one around the player wherever its knock-back takes it.
    Entity* second = shot(body->x_pos - 20, body->y_pos - 20, 0, -1, 1);
    second->getComponent<ProjectileComponent>()->can_harm_player = 1;
    second->getComponent<RenderBodyComponent>()->_sprite =
        ImageSprite::Create(Image::fromPixmap(Pixmap(40, 40)), 0, 0);
    frames(1);
    EXPECT_FALSE(alive(second));
    EXPECT_EQ(p->getComponent<RecentlyDamagedComponent>(), record) << "the pending record stays";
}

TEST_F(ProjectileRules, HealthBarsSitOverTheSpriteAndShowWhileDamaged)
{
    struct Case
    {
        int imageWidth;
        float barX;
    } cases[] = {{16, 98}, {32, 106}, {13, 97}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.imageWidth);
        Entity* e = enemy(100, 50 + 40.0f * float(c.imageWidth), 16, 16, 3, true, c.imageWidth);
        frames(1);
        auto* bar = e->getComponent<HealthBarComponent>();
        ASSERT_TRUE(bar && bar->_bar);
        EXPECT_FLOAT_EQ(bar->_bar->getX(), c.barX);
        EXPECT_FLOAT_EQ(bar->_bar->getY(), 42 + 40.0f * float(c.imageWidth));
        EXPECT_FLOAT_EQ(bar->_bar->_width, 20);
        EXPECT_FLOAT_EQ(bar->_bar->_height, 4);
        EXPECT_EQ(bar->_bar->isVisible(), 0) << "hidden in the frame it is made";
    }

    Entity* hurt = enemy(0, 0, 16, 16, 3, true);
    // The bar is made in this update. Damage is added afterwards, so the next frame tests showing
    // it rather than creating it.
    frames(1);
    hurt->addComponent(RecentlyDamagedComponent::Create(500, 1));
    hurt->refresh();
    frames(1);
    auto* bar = hurt->getComponent<HealthBarComponent>()->_bar.get();
    EXPECT_EQ(bar->isVisible(), 1);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 2.0f / 3.0f);
    // 640 ms outlasts the 500 ms record, which is what hides the bar again.
    frames(40);
    EXPECT_EQ(bar->isVisible(), 0) << "the record ran out";

    // Spent health hides the bar even while a record is held; a stomp's
    // corpse lies a while, its bar hidden; a hit's kill is swept in the same
    // update, the bar leaving "sprites" with the sprite.
    RenderGroup* sprites = rendering->getGroup("sprites");
    Entity* spent = enemy(0, 260, 16, 16, 2, true);
    spent->removeComponent<AttackableComponent>(); // nothing deletes it
    Entity* corpse = enemy(0, 300, 16, 16, 1, true);
    corpse->getComponent<AttackableComponent>()->stomped_anim = "no_such_animation";
    Entity* killed = enemy(0, 340, 16, 16, 1, true);
    frames(1);
    // Holding a reference here keeps the bar alive after its entity is swept, so it can still be
    // passed to remove below.
    Ref<ProgressBarRenderRequest> killedBar = killed->getComponent<HealthBarComponent>()->_bar;
    spent->getComponent<HealthComponent>()->current_health = 0;
    spent->addComponent(RecentlyDamagedComponent::Create(500, 1));
    spent->refresh();
    Ref<RecentlyDamagedComponent> stomp = RecentlyDamagedComponent::Create(500, 1);
    stomp->was_stomped = 1;
    corpse->addComponent(stomp);
    corpse->refresh();
    killed->addComponent(RecentlyDamagedComponent::Create(500, 1));
    killed->refresh();
    frames(1);
    ASSERT_TRUE(spent->getComponent<RecentlyDamagedComponent>());
    EXPECT_EQ(spent->getComponent<HealthBarComponent>()->_bar->isVisible(), 0);
    ASSERT_TRUE(alive(corpse));
    EXPECT_EQ(corpse->getComponent<HealthBarComponent>()->_bar->isVisible(), 0);
    EXPECT_FALSE(alive(killed));
    // Removing an absent item leaves the count as it was. If the bar had still been in the group,
    // the count would drop by one.
    const int after = sprites->countItems();
    sprites->remove(killedBar.get());
    EXPECT_EQ(sprites->countItems(), after) << "the bar was no longer there";

    // Without a sprite there is nothing to place a bar over. The component is still attached, but
    // its _bar stays null, so code reading it must check both.
    Entity* bare = enemy(0, 400, 16, 16, 3, true, 0);
    frames(1);
    ASSERT_NE(bare->getComponent<HealthBarComponent>(), nullptr);
    EXPECT_EQ(bare->getComponent<HealthBarComponent>()->_bar, nullptr);
}

using TeleporterRules = ProjectileRules;

// The area holds the player's top-left point, far edges excluded; Up where
// asked; a level teleporter without an arrival x leaves zone and start alone.
TEST_F(TeleporterRules, WhereWhenAndWhatATeleporterWrites)
{
    struct Case
    {
        float x, y;
        int requiresInput;
        bool up, fires;
    } cases[] = {{100, 200, 0, false, true},  {131, 200, 0, false, true},
                 {132, 200, 0, false, false}, {100, 232, 0, false, false},
                 {99, 200, 0, false, false},  {100, 200, 1, false, false},
                 {100, 200, 1, true, true}};
    Entity* p = entities->createEntity();
    p->setTag("player");
    p->addComponent(bodyAt(0, 0, 16, 16));
    p->addComponent(Ref<PlayerComponent>(new PlayerComponent()));
    p->refresh();
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row++);
        Entity* e = entities->createEntity();
        Ref<ZoneTeleporterComponent> t(new ZoneTeleporterComponent());
        t->x_pos = 100, t->y_pos = 200, t->width = 32, t->height = 32;
        t->requires_input = c.requiresInput;
        t->target_zone = "somewhere";
        e->addComponent(t);
        e->refresh();
        auto* body = p->getComponent<RenderBodyComponent>();
        body->x_pos = c.x, body->y_pos = c.y;
        Input::feedKey(VK_UP, c.up);
        frames(1);
        // Up is released straight after the update so the key does not stay down for the next row.
        Input::feedKey(VK_UP, false);
        // A teleporter that fires removes its own component, which serves here as the sign that it
        // went off.
        EXPECT_EQ(e->getComponent<ZoneTeleporterComponent>() == nullptr, c.fires);
        entities->getWorld()->deleteEntity(e);
        frames(1);
    }

    // The rows above may have written session values, so both keys are set afresh. The old level
    // must turn up as previous_level, and the zone must survive untouched.
    session->set("player.current_level", box("a"));
    session->set("player.current_zone", box("kept"));
    Entity* e = entities->createEntity();
    Ref<ZoneTeleporterComponent> t(new ZoneTeleporterComponent());
    t->x_pos = 0, t->y_pos = 0, t->width = t->height = 32;
    t->target_level = "b";
    t->target_zone = "ignored";
    e->addComponent(t);
    e->refresh();
    auto* body = p->getComponent<RenderBodyComponent>();
    body->x_pos = body->y_pos = 4;
    frames(1);
    EXPECT_EQ(session->getString("player.previous_level"), "a");
    EXPECT_EQ(session->getString("player.current_level"), "b");
    EXPECT_EQ(session->getString("player.current_zone"), "kept") << "player_x 0";
    // A level change also switches player input off, so anything run later in this world that
    // needs input has to enable it again first.
    EXPECT_FALSE(entities->getWorld()
                     ->getSystemManager()
                     ->getSystem(Class::forName("PlayerInputSystem"))
                     ->isEnabled());
}

} // namespace
