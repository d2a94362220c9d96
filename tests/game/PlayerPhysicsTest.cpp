// The player on a small tile map the test builds: walking, braking, walls,
// jumps, one-way platforms, dropping through, landing, water and spikes;
// and the sprite, sweeper and lifespan systems.

#include "components/CollidableBodyComponent.h"
#include "components/LifespanComponent.h"
#include "components/ParticleGeneratorComponent.h"
#include "components/PlayerComponent.h"
#include "components/RecentlyDamagedComponent.h"
#include "components/RenderBodyComponent.h"
#include "content/ContentDb.h"
#include "content/EntityFactory.h"
#include "entities/Entity.h"
#include "entities/World.h"
#include "game/Register.h"
#include "game/systems/EntityLifespanSystem.h"
#include "game/systems/PlayerInputSystem.h"
#include "game/systems/PlayerMovementSystem.h"
#include "game/systems/ResourceLoaderSystem.h"
#include "game/systems/ResourceSweeperSystem.h"
#include "platform/media/Input.h"
#include "support/GameServices.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vt;
using namespace kestrix;
using namespace kxtest;

namespace {

// Tile-set indexes (a cell holds index + 1).
enum : int
{
    EMPTY = 0,
    SOLID = 1,
    PLATFORM = 2, // one-way: carries from above only
    SPIKE = 3,
    WATER = 4
};

Ref<TileSet> testTiles()
{
    Ref<TileSet> set = TileSet::Create();
    Ref<Tile> empty = Tile::Create(0, 0, 0, 0, 1.0f);
    empty->setMeta("water_height", box("8")); // index 0 is never water
    set->addTile(empty);
    set->addTile(Tile::Create(1, 1, 1, 1, 1.0f));
    set->addTile(Tile::Create(1, 0, 0, 0, 1.0f));
    Ref<Tile> spike = Tile::Create(1, 0, 0, 0, 1.0f);
    spike->setMeta("damages_player", box("1"));
    set->addTile(spike);
    Ref<Tile> water = Tile::Create(0, 0, 0, 0, 1.0f);
    water->setMeta("water_height", box("6"));
    set->addTile(water);
    set->_updateInternals();
    return set;
}

/// 24 x 12: floor at row 10, walls at columns 0 and 23, a platform on row
/// 8 at columns 5 to 8, a spike at column 15 of the floor, water on layer 2
/// at columns 10 to 12 of row 9; layer 2 also holds a 1 at column 2.
Ref<TileMap> testMap()
{
    Ref<TileMap> map = TileMap::Create(24, 12, 3);
    for (int x = 0; x < 24; ++x) {
        map->setTile(0, x, 10, SOLID + 1);
        map->setTile(0, x, 11, SOLID + 1);
    }
    for (int y = 0; y < 12; ++y) {
        map->setTile(0, 0, y, SOLID + 1);
        map->setTile(0, 23, y, SOLID + 1);
    }
    for (int x = 5; x <= 8; ++x)
        map->setTile(0, x, 8, PLATFORM + 1);
    map->setTile(0, 15, 10, SPIKE + 1);
    for (int x = 10; x <= 12; ++x)
        map->setTile(2, x, 9, WATER + 1);
    map->setTile(2, 2, 9, 1);
    return map;
}

class PlayerPhysics : public GameServicesTest
{
protected:
    void SetUp() override
    {
        GameServicesTest::SetUp();
        registerGameTypes();
        maps->setup(testMap(), testTiles());
        EntityFactory::setWorld(entities->getWorld());
        Ref<EntityTemplate> splash = EntityTemplate::Create("water_splash", "", "");
        content->getContentDb()->registerGameObjectTemplate(splash);
        input = make<PlayerInputSystem>();
        entities->addSystem(input);
        entities->addSystem(make<PlayerMovementSystem>());
        entities->initializeSystems();
        Input::flushKeys();
    }
    void TearDown() override
    {
        for (int vk : {VK_LEFT, VK_RIGHT, VK_DOWN})
            Input::feedKey(vk, false);
        EntityFactory::setWorld(nullptr);
        GameServicesTest::TearDown();
    }

    /// The player standing at (x, y) facing right, taken by the systems.
    void place(float x, float y)
    {
        Entity* e = entities->createEntity();
        e->setTag("player");
        Ref<RenderBodyComponent> body(new RenderBodyComponent());
        body->x_pos = x;
        body->y_pos = y;
        e->addComponent(body);
        e->addComponent(Ref<PlayerComponent>(new PlayerComponent()));
        e->refresh();
        this->body = body.get();
        player = e->getComponent<PlayerComponent>();
        entities->update(0); // the world takes the new entity
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            entities->update(16);
    }
    static void hold(int vk) { Input::feedKey(vk, true); }
    static void release(int vk) { Input::feedKey(vk, false); }
    int splashes() const
    {
        ObjectBag* all = entities->getWorld()->getEntityManager()->getActiveEntities();
        int n = 0;
        for (int i = 0; i < all->getSize(); ++i)
            if (auto* e = dynamic_cast<Entity*>(all->get(i)); e && e->getTag() != "player")
                ++n;
        return n;
    }

    Ref<PlayerInputSystem> input;
    RenderBodyComponent* body = nullptr;
    PlayerComponent* player = nullptr;
};

constexpr float FLOOR_Y = 144.0f; // feet on the floor's top at 160

TEST_F(PlayerPhysics, TurningOnTheSpotThenWalking)
{
    place(64, FLOOR_Y);
    hold(VK_LEFT);
    frames(1);
    EXPECT_EQ(player->_direction, PlayerComponent::DIRECTION_LEFT) << "turns in the first frame";
    EXPECT_EQ(player->_x_speed, 0.0f);
    EXPECT_EQ(player->_state, PlayerComponent::STATE_STANDING);
    frames(1);
    EXPECT_EQ(player->_state, PlayerComponent::STATE_WALKING);
    EXPECT_FLOAT_EQ(player->_x_speed, 0.037f);
    EXPECT_FLOAT_EQ(body->x_pos, 64.0f - 0.037f);
    EXPECT_EQ(body->animation_name, "trevok.entities.animations.player.walk");
    EXPECT_EQ(body->frameset_name, "walk_left");
}

TEST_F(PlayerPhysics, RunningSlowsToWalkingThenIdleWithoutKeys)
{
    place(64, FLOOR_Y);
    player->_state = PlayerComponent::STATE_RUNNING;
    player->_x_speed = 2.5625f;
    frames(18);
    EXPECT_EQ(player->_state, PlayerComponent::STATE_RUNNING);
    frames(1);
    EXPECT_EQ(player->_state, PlayerComponent::STATE_WALKING) << "below 1.5625";
    frames(27);
    EXPECT_EQ(player->_state, PlayerComponent::STATE_WALKING);
    frames(1);
    EXPECT_EQ(player->_state, PlayerComponent::STATE_STANDING);
    EXPECT_EQ(player->_x_speed, 0.0f);
    EXPECT_EQ(body->frameset_name, "idle_right");
}

TEST_F(PlayerPhysics, AWallStopsThePlayerWithoutPushingBack)
{
    place(352, FLOOR_Y); // touching the wall at column 23 (x 368)
    player->_state = PlayerComponent::STATE_RUNNING;
    player->_x_speed = 2.0f;
    body->animation_name = "before";
    hold(VK_RIGHT);
    frames(1);
    EXPECT_EQ(player->_x_speed, 0.0f);
    EXPECT_EQ(player->_state, PlayerComponent::STATE_STANDING);
    EXPECT_EQ(body->x_pos, 352.0f) << "not moved, not pushed back";
    EXPECT_EQ(body->animation_name, "before") << "the animation is left alone";
}

// A box that only blocks (no damage, no item) stops the player ahead of
// it, standing idle, and holds it there; a box the player stands inside
// (after a punch or a knock-back) is walked out of, on either side, never
// held in.
TEST_F(PlayerPhysics, AnObstacleStopsThePlayerAheadOfItButNeverHoldsItInside)
{
    constexpr float BOX_X = 96.0f; // 16 wide, on the floor
    struct Case
    {
        const char* name;
        float x;
        int key;
        bool stops;
    };
    const Case cases[] = {
        {"walking right into it", 60, VK_RIGHT, true},
        {"walking left into it", 136, VK_LEFT, true},
        {"out of it to the right", BOX_X + 4, VK_RIGHT, false},
        {"out of it to the left", BOX_X - 4, VK_LEFT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity* obstacle = entities->createEntity();
        Ref<CollidableBodyComponent> box(new CollidableBodyComponent());
        box->x_pos = BOX_X, box->y_pos = FLOOR_Y, box->width = 16, box->height = 16;
        obstacle->addComponent(box);
        obstacle->refresh();
        place(c.x, FLOOR_Y);
        const bool right = c.key == VK_RIGHT;
        hold(c.key);
        frames(40);
        if (c.stops) {
            // Its edge has reached the box's by at most one step (the probe
            // reads whole pixels, so from the left within one short of it).
            const float into = right ? body->x_pos + 16 - BOX_X : BOX_X + 16 - body->x_pos;
            EXPECT_GT(into, -1.0f);
            EXPECT_LT(into, 2.5625f);
            EXPECT_EQ(player->_x_speed, 0.0f);
            EXPECT_EQ(player->_state, PlayerComponent::STATE_STANDING);
            EXPECT_EQ(body->frameset_name, right ? "idle_right" : "idle_left");
            const float stopped = body->x_pos;
            frames(20);
            EXPECT_EQ(body->x_pos, stopped) << "held ahead of it while the key is held";
        } else {
            EXPECT_TRUE(right ? body->x_pos > BOX_X + 16 : body->x_pos + 16 < BOX_X) << body->x_pos;
        }
        release(c.key);
        entities->getWorld()->deleteEntity(obstacle);
        entities->getWorld()->deleteEntity(entities->getEntityByTag("player"));
        frames(1);
    }
}

TEST_F(PlayerPhysics, AJumpRisesFiveThenTheFirstStep)
{
    place(48, FLOOR_Y);
    pressKey('S');
    frames(1);
    EXPECT_TRUE(player->_is_jumping);
    EXPECT_TRUE(player->_is_falling) << "gravity in the same update";
    EXPECT_FLOAT_EQ(player->_y_speed, -4.725f);
    EXPECT_FLOAT_EQ(body->y_pos, FLOOR_Y - 5.0f - 4.725f);
    frames(60);
    EXPECT_FALSE(player->_is_jumping);
    EXPECT_EQ(body->y_pos, FLOOR_Y) << "landed, snapped onto the grid";
}

TEST_F(PlayerPhysics, UpThroughAPlatformOntoItAndDownThroughIt)
{
    place(96, FLOOR_Y); // under the platform of row 8
    pressKey('S');
    frames(60);
    EXPECT_EQ(body->y_pos, 112.0f) << "risen through the platform and landed on it";
    EXPECT_FALSE(player->_is_falling);

    hold(VK_DOWN);
    pressKey('S');
    frames(1);
    EXPECT_TRUE(player->_is_falling);
    EXPECT_FLOAT_EQ(player->_collide_timer, 15.45f) << "the drop ends its update";
    EXPECT_FLOAT_EQ(body->y_pos, 112.0f + 0.55f + 0.55f);
    // The fall through the platform has no cap; the floor then catches it.
    float fastest = 0;
    for (int i = 0; i < 40; ++i) {
        frames(1);
        fastest = std::max(fastest, player->_y_speed);
    }
    release(VK_DOWN);
    EXPECT_EQ(body->y_pos, FLOOR_Y);
    EXPECT_FALSE(player->_is_falling);
    EXPECT_EQ(player->_collide_timer, 0.0f);
    EXPECT_LE(fastest, 4.0f) << "free fall below the platform is capped";
}

TEST_F(PlayerPhysics, DownAndJumpOnSolidGroundDoesNothing)
{
    place(48, FLOOR_Y);
    hold(VK_DOWN);
    pressKey('S');
    frames(1);
    release(VK_DOWN);
    EXPECT_FALSE(player->_is_falling);
    EXPECT_FALSE(player->_is_jumping) << "the key is used up by the drop test";
    EXPECT_EQ(body->y_pos, FLOOR_Y);
}

TEST_F(PlayerPhysics, ProbesReadLayerZeroAsTheFormatSays)
{
    place(48, FLOOR_Y);
    Ref<TileMap> map = TileMap::Create(4, 4, 3);
    map->setTile(0, 1, 1, 1); // index 0, like an empty cell
    maps->setup(map, testTiles());
    input->cacheMapInternals();
    body->x_pos = 16;
    body->y_pos = 0;
    EXPECT_EQ(input->getTileUnderPlayer(body), maps->getCurrentTileset()->getTileInfo(0))
        << "0 and 1 both read the first tile";
    body->y_pos = 16;
    EXPECT_EQ(input->getTileUnderPlayer(body), maps->getCurrentTileset()->getTileInfo(0));
    body->y_pos = 100;
    EXPECT_FALSE(input->getTileUnderPlayer(body)) << "outside the map: no tile";
    EXPECT_TRUE(input->canJump(body));
    Ref<CollidableBodyComponent> box(new CollidableBodyComponent());
    box->x_pos = 10;
    box->y_pos = 10;
    box->width = 5;
    box->height = 5;
    EXPECT_TRUE(input->isEntityBodyInArea(box.get(), 15, 15, 1, 1)) << "edges included";
    EXPECT_FALSE(input->isEntityBodyInArea(box.get(), 15.5f, 0, 1, 1));
    EXPECT_EQ(input->getCollidableObjects(), nullptr);
}

// A script or a bad file can put the player anywhere; the probes' cells
// are clamped ints, so far outside the map is simply no tile (and no
// undefined conversion under the sanitizers).
TEST_F(PlayerPhysics, APlayerFarOutsideTheMapFindsNoTileAndFalls)
{
    place(48, FLOOR_Y);
    const float inf = std::numeric_limits<float>::infinity();
    for (auto [x, y] : {std::pair<float, float>{1e30f, FLOOR_Y},
                        {-1e30f, FLOOR_Y},
                        {48.0f, 1e30f},
                        {inf, -inf},
                        {2147483520.0f, 2147483520.0f}}) {
        body->x_pos = x;
        body->y_pos = y;
        EXPECT_FALSE(input->getTileUnderPlayer(body)) << x << ", " << y;
        EXPECT_FALSE(input->getTileAbovePlayer(body)) << x << ", " << y;
        EXPECT_FALSE(input->getTileInFrontOfPlayer(body, player)) << x << ", " << y;
        hold(VK_RIGHT);
        frames(2); // water, walls and support probed too
        release(VK_RIGHT);
        EXPECT_TRUE(player->_is_falling) << x << ", " << y;
    }
}

TEST_F(PlayerPhysics, WadingSplashesAndCapsOnlyWhileADirectionIsHeld)
{
    place(160, FLOOR_Y); // in the water of layer 2, column 10
    player->_state = PlayerComponent::STATE_RUNNING;
    player->_x_speed = 2.5f;
    frames(1);
    EXPECT_EQ(splashes(), 0) << "no direction key: no water step";
    EXPECT_GT(player->_x_speed, 1.1f);
    hold(VK_RIGHT);
    frames(1);
    EXPECT_EQ(player->_x_speed, 1.1f);
    EXPECT_EQ(player->_state, PlayerComponent::STATE_WALKING);
    EXPECT_EQ(splashes(), 1);
    frames(1);
    EXPECT_EQ(splashes(), 2) << "one splash in every wading frame";
}

TEST_F(PlayerPhysics, LayerTwoValuesZeroAndOneAreDry)
{
    place(32, FLOOR_Y); // layer 2 holds 1 at column 2, 0 at column 3
    hold(VK_RIGHT);
    frames(3);
    EXPECT_EQ(splashes(), 0);
}

TEST_F(PlayerPhysics, ASpikeTileHurtsAndEndsTheUpdate)
{
    place(240, FLOOR_Y + 2); // the feet in the spike tile at column 15
    player->_is_falling = 1;
    player->_y_speed = 1.0f;
    frames(1);
    EXPECT_TRUE(player->_is_falling) << "no landing on a spike";
    EXPECT_EQ(player->_y_speed, -4.0f) << "knocked back, no gravity after";
    EXPECT_EQ(player->_direction, PlayerComponent::DIRECTION_LEFT) << "turned to the knock-back";
    Entity* e = entities->getEntityByTag("player");
    ASSERT_NE(e->getComponent<RecentlyDamagedComponent>(), nullptr);
    EXPECT_EQ(e->getComponent<RecentlyDamagedComponent>()->damage_done, 1);
}

// --- Sprites, sweeping and lifespans -----------------------------------------------------

class EntitySprites : public GameServicesTest
{
protected:
    void SetUp() override
    {
        GameServicesTest::SetUp();
        registerGameTypes();
        dir.write("red.png", pngBytes(*pixmapFrom({"rrrr", "rrrr"}, "r=FF0000")));
        resources->loadResourceFile(
            dir.write("resources.vask",
                      "[resources] { namespace = t; [t:r, n:red] { type = image; file = red.png; }"
                      "[t:r, n:anim] { type = animation; [animation_frames] { default = 0; fly = "
                      "0; } } }"),
            false);
        rendering->add(Ref<AbstractRenderRequest>(new RenderGroup()), "sprites");
        entities->addSystem(make<ResourceLoaderSystem>());
        entities->addSystem(make<ResourceSweeperSystem>());
        entities->addSystem(make<EntityLifespanSystem>());
        entities->initializeSystems();
    }

    Entity* spawn(const std::string& sprite, const std::string& animation,
                  const std::string& frameset, float alpha)
    {
        Entity* e = entities->createEntity();
        Ref<RenderBodyComponent> body(new RenderBodyComponent());
        body->sprite_name = sprite;
        body->animation_name = animation;
        body->frameset_name = frameset;
        body->sprite_alpha = alpha;
        body->x_pos = 5;
        body->y_pos = 6;
        e->addComponent(body);
        e->refresh();
        return e;
    }
    int spriteCount() const { return rendering->getGroup("sprites")->countItems(); }

    TempDir dir;
};

TEST_F(EntitySprites, SpritesAreMadePlacedAnimatedAndSwept)
{
    Entity* plain = spawn("t.red", "", "", 0.0f);
    Entity* faded = spawn("t.red", "t.anim", "", 0.5f);
    Entity* imageless = spawn("", "t.anim", "fly", 0.0f);
    entities->update(16);
    auto* plainBody = plain->getComponent<RenderBodyComponent>();
    ASSERT_TRUE(plainBody->getSprite());
    EXPECT_EQ(plainBody->getSprite()->getX(), 5.0f);
    EXPECT_NE(plainBody->getSprite()->getBlendMode(), 3) << "alpha 0 keeps the default blending";
    auto* fadedSprite = faded->getComponent<RenderBodyComponent>()->getSprite();
    EXPECT_EQ(fadedSprite->getBlendMode(), 3);
    EXPECT_EQ(fadedSprite->getAlpha(), 0.5f);
    EXPECT_EQ(fadedSprite->_animationRunner->_currentAnim, "default") << "no frame set given";
    EXPECT_FALSE(imageless->getComponent<RenderBodyComponent>()->getSprite());
    EXPECT_EQ(spriteCount(), 2);

    entities->getWorld()->deleteEntity(faded);
    entities->update(16);
    EXPECT_EQ(spriteCount(), 1) << "the sweeper took the deleted entity's sprite";
}

// A body's layer_name picks the render group of its sprite: the door and
// the signs name "map_middle", drawn before "sprites", so the player walks
// in front of them. A name the renderer has no group for falls back to
// "sprites", and the sweeper takes each sprite from the group it is in.
TEST_F(EntitySprites, TheGroupALayerNameNamesDrawsBehindAndIsSweptToo)
{
    Ref<RenderGroup> middle(new RenderGroup());
    rendering->removeGroup("sprites"); // "map_middle", then "sprites", as a level adds them
    rendering->add(middle, "map_middle");
    rendering->add(Ref<AbstractRenderRequest>(new RenderGroup()), "sprites");
    dir.write("blue.png", pngBytes(*pixmapFrom({"bbbb", "bbbb"}, "b=0000FF")));
    resources->loadResourceFile(
        dir.write(
            "more.vask",
            "[resources] { namespace = t; [t:r, n:blue] { type = image; file = blue.png; } }"),
        false);
    Entity* player = spawn("t.blue", "", "", 0.0f); // made first, so drawn first in its group
    Entity* door = spawn("t.red", "", "", 0.0f);
    door->getComponent<RenderBodyComponent>()->layer_name = "map_middle";
    Entity* lost = spawn("t.red", "", "", 0.0f);
    lost->getComponent<RenderBodyComponent>()->layer_name = "no_such_group";
    entities->update(16);
    EXPECT_EQ(middle->countItems(), 1);
    EXPECT_EQ(spriteCount(), 2) << "the player's and the one naming no group";
    EXPECT_EQ(rendering->getGroup("sprites")->_items.front().get(),
              player->getComponent<RenderBodyComponent>()->getSprite());

    openDisplay(16, 16);
    lost->getComponent<RenderBodyComponent>()->getSprite()->hide();
    rendering->render(16);
    EXPECT_EQ(pixel(6, 7), 0x0000FFu) << "the player over the door";

    entities->getWorld()->deleteEntity(door);
    entities->update(16);
    EXPECT_EQ(middle->countItems(), 0) << "swept from its own group";
    EXPECT_EQ(spriteCount(), 2);
}

TEST_F(EntitySprites, ALifespanEndsOnTheFrameItIsReached)
{
    Entity* e = spawn("t.red", "", "", 0.0f);
    e->addComponent(LifespanComponent::Create(48));
    e->refresh();
    entities->update(16);
    entities->update(16);
    EXPECT_TRUE(e->isActive());
    entities->update(16); // 48 reached
    entities->update(16); // swept
    EXPECT_EQ(spriteCount(), 0);
}

} // namespace
