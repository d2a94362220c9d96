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
#include "game/systems/ProjectileSystem.h"
#include "game/systems/ResourceLoaderSystem.h"
#include "game/systems/ResourceSweeperSystem.h"
#include "platform/media/Input.h"
#include "scripting/GameKeys.h"
#include "support/GameServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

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
        maps->setup(level(), testTiles());
        EntityFactory::setWorld(entities->getWorld());
        Ref<EntityTemplate> splash = EntityTemplate::Create("water_splash", "", "");
        content->getContentDb()->registerGameObjectTemplate(splash);
        input = make<PlayerInputSystem>();
        entities->addSystem(input);
        entities->addSystem(make<PlayerMovementSystem>());
        entities->initializeSystems();
        Input::flushKeys();
    }
    virtual Ref<TileMap> level() { return testMap(); }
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
            entities->update(frameMs);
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
    int frameMs = 16; // the world's delta per frame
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
    pressKey(KEY_JUMP);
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
    pressKey(KEY_JUMP);
    frames(60);
    EXPECT_EQ(body->y_pos, 112.0f) << "risen through the platform and landed on it";
    EXPECT_FALSE(player->_is_falling);

    hold(VK_DOWN);
    pressKey(KEY_JUMP);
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
    pressKey(KEY_JUMP);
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

// --- Walls ------------------------------------------------------------------------------

/// 20 x 10: the floor at rows 8 and 9 (standing at y 112), walls at columns
/// 0 and 19 (faces at x 16 and 304), and a block at columns 9 and 10, rows 6
/// and 7 (faces at x 144 and 176, standing on it at y 80).
Ref<TileMap> wallMap()
{
    Ref<TileMap> map = TileMap::Create(20, 10, 3);
    for (int x = 0; x < 20; ++x) {
        map->setTile(0, x, 8, SOLID + 1);
        map->setTile(0, x, 9, SOLID + 1);
    }
    for (int y = 0; y < 10; ++y) {
        map->setTile(0, 0, y, SOLID + 1);
        map->setTile(0, 19, y, SOLID + 1);
    }
    for (int x = 9; x <= 10; ++x)
        for (int y = 6; y <= 7; ++y)
            map->setTile(0, x, y, SOLID + 1);
    return map;
}

// Every case runs at several frame times: the player's motion is per frame,
// and a loaded machine's long frames must not change where a wall stops it.
class WallPhysics : public PlayerPhysics
{
protected:
    Ref<TileMap> level() override { return wallMap(); }

    static constexpr float FLOOR = 112.0f, ON_BLOCK = 80.0f;
    static constexpr int FRAME_TIMES[] = {16, 33, 50, 100};

    /// A new player at (x, y), facing `key`'s way; the last one is removed.
    void replace(float x, float y, int key)
    {
        release(VK_LEFT);
        release(VK_RIGHT);
        if (Entity* old = entities->getEntityByTag("player")) {
            entities->getWorld()->deleteEntity(old);
            frames(1);
        }
        place(x, y);
        player->_direction =
            key == VK_LEFT ? PlayerComponent::DIRECTION_LEFT : PlayerComponent::DIRECTION_RIGHT;
    }
    /// How the body overlaps the map's solid tiles: "" when it does not; a
    /// ledge's top tile under the body's top row is allowed when `feet`.
    std::string overlap(bool feet) const
    {
        const float x = body->x_pos, y = body->y_pos;
        Ref<TileMap> map = wallMap();
        auto solid = [&](int c, int r) {
            return c >= 0 && r >= 0 && c < 20 && r < 10 && map->getTile(0, c, r) == SOLID + 1;
        };
        for (int c = int(std::floor(x / 16)); float(c) * 16 < x + 16; ++c)
            for (int r = int(std::floor(y / 16)); float(r) * 16 < y + 16; ++r) {
                const bool ledgeTop = r > int(std::floor(y / 16)) && !solid(c, r - 1);
                if (solid(c, r) && !(feet && ledgeTop))
                    return "in the tile at " + std::to_string(c) + ", " + std::to_string(r) +
                           " at x " + std::to_string(x) + " y " + std::to_string(y);
            }
        return "";
    }
    /// Runs n frames, `each` before every frame, failing the frames the body
    /// overlaps a solid tile (the feet over a ledge's top allowed).
    void run(int n, const std::function<void(int)>& each = {})
    {
        for (int i = 0; i < n; ++i) {
            if (each)
                each(i);
            frames(1);
            const std::string in = overlap(true);
            ASSERT_EQ(in, "") << "frame " << i;
        }
    }
    /// The heights of a jump from where the player is, `key` held.
    std::vector<float> jump(int key)
    {
        std::vector<float> heights;
        release(VK_LEFT);
        release(VK_RIGHT);
        if (key)
            hold(key);
        pressKey(KEY_JUMP);
        for (int i = 0; i < 70; ++i) {
            frames(1);
            heights.push_back(body->y_pos);
        }
        return heights;
    }
    /// A jump from standing at (x, y) in the open, no key held.
    std::vector<float> openJump(float x, float y)
    {
        replace(x, y, VK_RIGHT);
        return jump(0);
    }
    /// After a case: at rest outside every solid tile, and a jump from there
    /// (the key toward the wall held) rises and lands as in the open.
    void restsOutsideAndJumps(int key, const std::vector<float>& open)
    {
        EXPECT_EQ(overlap(false), "") << "at rest";
        EXPECT_FALSE(player->_is_falling);
        EXPECT_EQ(player->_x_speed, 0.0f);
        const float x = body->x_pos, y = body->y_pos;
        std::vector<float> heights = jump(key);
        for (size_t i = 0; i < heights.size(); ++i)
            heights[i] -= y;
        std::vector<float> expected = open;
        for (float& h : expected)
            h -= open.back();
        const auto differ =
            std::mismatch(heights.begin(), heights.end(), expected.begin(),
                          [](float a, float b) { return std::fabs(a - b) < 1e-3f; });
        EXPECT_TRUE(differ.first == heights.end())
            << "the jump from " << x << ", " << y << " differs at frame "
            << differ.first - heights.begin() << ": " << *differ.first << " for " << *differ.second;
        EXPECT_EQ(overlap(false), "") << "after the jump";
    }
};

// A move that meets a wall's side ends at its face, at every speed, on the
// way in; the next update stops the player there (speed 0, standing, the
// animation as it was), and the key held keeps him at the face.
TEST_F(WallPhysics, AWalkIntoAWallEndsAtItsFaceAtEverySpeed)
{
    struct Case
    {
        const char* name;
        float x;
        int key;
        float face;
        bool wall; // else the block, which a jump toward it gets onto
    };
    const Case cases[] = {{"the right wall", 250, VK_RIGHT, 288, true},
                          {"the left wall", 54, VK_LEFT, 16, true},
                          {"the block from the left", 90, VK_RIGHT, 128, false},
                          {"the block from the right", 214, VK_LEFT, 176, false}};
    for (int ms : FRAME_TIMES)
        for (const Case& c : cases)
            for (float speed : {0.037f, 0.5f, 1.5625f, 2.0f, 2.5625f}) {
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(speed) + ", " +
                             std::to_string(ms) + " ms");
                frameMs = ms;
                const std::vector<float> open = openJump(64, FLOOR);
                replace(c.x, FLOOR, c.key);
                player->_x_speed = speed;
                player->_state = speed < 1.5625f ? PlayerComponent::STATE_WALKING
                                                 : PlayerComponent::STATE_RUNNING;
                hold(c.key);
                // Facing left the probe reads whole pixels, so it may stop him
                // up to one short of the face.
                auto atTheFace = [&] {
                    return c.key == VK_RIGHT ? body->x_pos == c.face
                                             : c.face <= body->x_pos && body->x_pos < c.face + 1;
                };
                int stopped = -1;
                float speedBefore = 0;
                ASSERT_NO_FATAL_FAILURE(run(100, [&](int i) {
                    if (stopped < 0 && speedBefore > 0 && player->_x_speed == 0) {
                        stopped = i;
                        EXPECT_TRUE(atTheFace()) << "stopped at " << body->x_pos;
                        EXPECT_EQ(player->_state, PlayerComponent::STATE_STANDING);
                        EXPECT_EQ(body->animation_name, "before") << "the stop leaves it";
                    }
                    speedBefore = player->_x_speed;
                    if (speedBefore > 0)
                        body->animation_name = "before";
                }));
                EXPECT_GE(stopped, 0) << "never stopped: ends at " << body->x_pos;
                EXPECT_TRUE(atTheFace()) << "held there, at " << body->x_pos;
                restsOutsideAndJumps(c.wall ? c.key : 0, open);
            }
}

// Holding toward a wall while rising or falling beside it changes nothing
// of the vertical motion, and the body stays at the face; beside the block
// the feet pass its corner without catching.
TEST_F(WallPhysics, RisingAndFallingBesideAWallWithTheKeyTowardItAsInTheOpen)
{
    struct Case
    {
        const char* name;
        float x, y;
        int key;
    };
    const Case cases[] = {{"the right wall", 288, FLOOR, VK_RIGHT},
                          {"the left wall", 16, FLOOR, VK_LEFT},
                          {"falling by the right wall", 288, 8, VK_RIGHT},
                          {"falling by the left wall", 16, 8, VK_LEFT}};
    for (int ms : FRAME_TIMES)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(ms) + " ms");
            frameMs = ms;
            const std::vector<float> open = c.y == FLOOR ? openJump(64, FLOOR) : [&] {
                replace(64, c.y, VK_RIGHT);
                std::vector<float> fall;
                for (int i = 0; i < 70; ++i) {
                    frames(1);
                    fall.push_back(body->y_pos);
                }
                return fall;
            }();
            replace(c.x, c.y, c.key);
            hold(c.key);
            if (c.y == FLOOR)
                pressKey(KEY_JUMP);
            std::vector<float> heights;
            ASSERT_NO_FATAL_FAILURE(run(70, [&](int i) {
                if (i > 0)
                    heights.push_back(body->y_pos);
            }));
            heights.push_back(body->y_pos);
            EXPECT_EQ(heights, open);
            EXPECT_EQ(body->x_pos, c.x) << "held at the face";
            EXPECT_EQ(body->y_pos, FLOOR);
            restsOutsideAndJumps(c.key, openJump(64, FLOOR));
        }
}

// The top row of the body meets walls; the feet may pass over a ledge's top
// (a jump whose middle gets over it lands on it), but a body whose middle
// does not get over it falls beside it, pushed out of its corner, and is
// never left in it (where the probes read the block as the tile above and
// under him, so he could neither jump nor fall).
TEST_F(WallPhysics, TheFeetPassOverALedgeButTheBodyNeverStaysInIt)
{
    for (int ms : FRAME_TIMES) {
        SCOPED_TRACE(std::to_string(ms) + " ms");
        frameMs = ms;
        const std::vector<float> open = openJump(64, FLOOR);

        // A jump from against the block, Right held: onto it.
        replace(128, FLOOR, VK_RIGHT);
        hold(VK_RIGHT);
        pressKey(KEY_JUMP);
        ASSERT_NO_FATAL_FAILURE(run(100, [&](int i) {
            if (i > 3 && !player->_is_falling)
                release(VK_RIGHT); // landed
        }));
        EXPECT_EQ(body->y_pos, ON_BLOCK) << "on the block";
        restsOutsideAndJumps(0, open);

        // Stepping off the block's edge, or standing with the middle over it.
        for (float x : {150.0f, 168.5f, 172.0f, 175.5f}) {
            SCOPED_TRACE("off the edge from " + std::to_string(x));
            replace(x, ON_BLOCK, VK_RIGHT);
            ASSERT_NO_FATAL_FAILURE(run(100, [&](int) {
                Input::feedKey(VK_RIGHT, body->x_pos < 168); // till the middle is off
            }));
            EXPECT_EQ(body->y_pos, FLOOR) << "down beside it";
            EXPECT_GE(body->x_pos, 176.0f);
            restsOutsideAndJumps(0, open);
        }

        // Falling past the block's corner, Left held: the step that takes the
        // middle over the block's column as the top enters its row.
        for (float x : {168.5f, 169.0f, 170.0f, 171.0f})
            for (float y : {90.0f, 92.0f, 94.0f, 95.0f}) {
                SCOPED_TRACE("falling past the corner from " + std::to_string(x) + ", " +
                             std::to_string(y));
                replace(x, y, VK_LEFT);
                player->_is_falling = 1;
                player->_y_speed = 2.725f;
                player->_x_speed = 2.5f;
                player->_state = PlayerComponent::STATE_RUNNING;
                hold(VK_LEFT);
                ASSERT_NO_FATAL_FAILURE(run(3));
                release(VK_LEFT);
                ASSERT_NO_FATAL_FAILURE(run(100));
                EXPECT_TRUE(body->y_pos == FLOOR || body->y_pos == ON_BLOCK) << body->y_pos;
                restsOutsideAndJumps(0, open);
            }
    }
}

// A bolt hits after the movement step, so its knock-back is the last move
// of the frame: thrown toward a wall at his back, the body ends at its face
// (risen as anywhere else), not inside it until the next step.
TEST_F(WallPhysics, ABoltsKnockBackTowardAWallEndsAtItsFace)
{
    Ref<ProjectileSystem> bolts = make<ProjectileSystem>();
    entities->addSystem(bolts);
    entities->initializeSystems();
    struct Case
    {
        const char* name;
        float x;
        int facing; // the throw is away from it
        float face;
    };
    const Case cases[] = {{"the right wall", 287, VK_LEFT, 288},
                          {"the left wall", 17, VK_RIGHT, 16},
                          {"the block's left side", 127, VK_LEFT, 128},
                          {"the block's right side", 177.5f, VK_RIGHT, 176}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        replace(c.x, FLOOR, c.facing);
        bolts->damagePlayer(entities->getEntityByTag("player"), 1);
        EXPECT_EQ(body->x_pos, c.face);
        EXPECT_EQ(body->y_pos, FLOOR - 4.0f);
        EXPECT_EQ(overlap(false), "") << "as the frame ends";
        ASSERT_NO_FATAL_FAILURE(run(100));
        EXPECT_EQ(body->y_pos, FLOOR) << "landed";
    }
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
