// A small level built by hand and played by keys through the real frame:
// three layer requests under a camera on the player, and the five systems
// of sprites, player and lifespans in their order. The player's path is
// compared with a committed table frame by frame (a mismatch writes the
// path beside the test executable).

#include "components/PlayerComponent.h"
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
#include "gfx/cameras/FollowEntityCameraBehaviour.h"
#include "gfx/cameras/RenderCamera.h"
#include "gfx/requests/TileMapRequest.h"
#include "platform/media/Display.h"
#include "platform/media/Input.h"
#include "platform/media/image/Image.h"
#include "platform/text/Text.h"
#include "scripting/GameKeys.h"
#include "support/GameServices.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace vt;
using namespace kestrix;
using namespace kxtest;

namespace {

// Declares the components that kTemplates names, with the fields it sets on them, so a field added
// to a template below needs its line here too.
const char* const kSchemas = R"(
[t:component, n:render_body] { [sprite_name] { type = string; } [x_pos] { type = float; } [y_pos] { type = float; } }
[t:component, n:player] { [has_double_jump] { type = bool; default = false; } }
[t:component, n:particle_generator] { [min_particles] { type = int; } }
[t:component, n:lifespan] { [delete_after] { type = float; } }
)";

// The player starts in column 5 (80 / 16) and stands on the floor: row 10 begins at y 160, and a
// body 16 high has its top at 144. The template sets has_double_jump against the schema's default
// of false, which the test relies on for its second jump.
const char* const kTemplates = R"(
[t:template, n:player_base] {
    [render_body] { sprite_name = t.ninja; x_pos = 80; y_pos = 144; }
    [player] { has_double_jump = true; }
}
[t:template, n:water_splash] { [particle_generator] { min_particles = 0; } [lifespan] { delete_after = 48; } }
)";

// Tile frames: 0 empty, 1 stone (grey), 2 platform (brown), 3 water (blue).
const char* const kTileRows = "................ssssssssssssssssppppppppppppppppwwwwwwwwwwwwwwww";

// The order of the addTile calls fixes each tile's index and must match the four pictures in
// kTileRows. A map cell holds the index plus one, so stone (index 1) is written as 2, the platform
// as 3 and water as 4.
Ref<TileSet> tiles()
{
    Ref<TileSet> set = TileSet::Create();
    set->addTile(Tile::Create(0, 0, 0, 0, 1.0f));
    set->addTile(Tile::Create(1, 1, 1, 1, 1.0f));
    set->addTile(Tile::Create(1, 0, 0, 0, 1.0f));
    Ref<Tile> water = Tile::Create(0, 0, 0, 0, 1.0f);
    water->setMeta("water_height", box("6"));
    set->addTile(water);
    set->m_TileWidth = 16;
    set->m_TileHeight = 16;
    set->_updateInternals();
    return set;
}

/// 30 x 12: the floor at rows 10 and 11, walls at columns 0 and 29, a
/// platform on row 7 at columns 8 to 11, a pool on layer 2 at columns 18 to
/// 21 of row 9 and its surface drawn there on layer 1.
Ref<TileMap> map()
{
    Ref<TileMap> m = TileMap::Create(30, 12, 3);
    for (int x = 0; x < 30; ++x)
        for (int y : {10, 11})
            m->setTile(0, x, y, 2);
    for (int y = 0; y < 12; ++y) {
        m->setTile(0, 0, y, 2);
        m->setTile(0, 29, y, 2);
    }
    // The platform's top is at y 112 (row 7 x 16), so the player stands on it at y 96.
    for (int x = 8; x <= 11; ++x)
        m->setTile(0, x, 7, 3);
    // The pool spans x 288 to 352 in row 9, the row the player's body fills when standing on the
    // floor, so running right along the floor leads through it.
    for (int x = 18; x <= 21; ++x) {
        m->setTile(2, x, 9, 4);
        m->setTile(1, x, 9, 4);
    }
    return m;
}

class PlayerLevel : public GameServicesTest
{
protected:
    void SetUp() override
    {
        GameServicesTest::SetUp();
        registerGameTypes();
        openDisplay(220, 144);
        // Sixteen equal rows of 64 characters make a 64 x 16 picture, which loadStrip cuts into
        // four 16 x 16 tiles further down.
        std::vector<std::string> rows(16, kTileRows);
        dir.write("tiles.png",
                  pngBytes(*pixmapFrom(rows, ".=00000000 s=808080 p=8B4513 w=0000FF")));
        dir.write(
            "ninja.png",
            pngBytes(*pixmapFrom(std::vector<std::string>(16, std::string(16, 'g')), "g=00FF00")));
        resources->loadResourceFile(
            dir.write("resources.vask", "[resources] { namespace = t; [t:r, n:ninja] { type = "
                                        "image; file = ninja.png; } }"),
            false);
        dir.write("components.vask", kSchemas);
        dir.write("templates/level.vask", kTemplates);
        ContentDb* db = content->getContentDb();
        db->addComponentsFile(dir / "components.vask");
        db->loadComponentsFiles();
        db->addTemplateDirectory(dir / "templates");
        db->loadTemplates();
        db->buildTemplates();

        // The same map and tile set go to the map service and to the render requests, so the level
        // drawn is the one the player collides with.
        Ref<TileMap> level = map();
        Ref<TileSet> set = tiles();
        maps->setup(level, set);
        Ref<Image> tileImage = Image::loadStrip(dir / "tiles.png", 16, 16, 0, 4);
        for (int layer = 0; layer < 3; ++layer)
            rendering->add(TileMapRequest::Create(level, set, tileImage, layer), "");
        // Added after the three tile layers, so the sprites are drawn over them; the pixel checks
        // at the end of the test need this.
        rendering->add(Ref<AbstractRenderRequest>(new RenderGroup()), "sprites");
        EntityFactory::setWorld(entities->getWorld());
        // The lifespan system runs after the sweeper, so the sprite of an entity that expires in
        // one update is swept in the next.
        for (Ref<EntitySystem> s : std::vector<Ref<EntitySystem>>{
                 make<ResourceLoaderSystem>(), make<ResourceSweeperSystem>(),
                 make<PlayerInputSystem>(), make<PlayerMovementSystem>(),
                 make<EntityLifespanSystem>()})
            entities->addSystem(s);
        entities->initializeSystems();
        player = EntityFactory::spawnObject(db->getObjectTemplate("player_base").get(), "player");
        player->refresh();
        kernel->start();
        // The camera below takes this sprite as its target, so the frame has to run first. It
        // calls frame() and not play(), so it adds no line to the path.
        frame(); // the sprite is made
        body = player->getComponent<RenderBodyComponent>();
        Ref<RenderCamera> camera = RenderCamera::Create(440, 288, 0, 0);
        // The bounds are the level's size in pixels: 30 x 16 by 12 x 16.
        camera->setBounds(0, 0, 480, 192);
        camera->setBehaviour(FollowEntityCameraBehaviour::Create(16, 16));
        camera->setTarget(Ref<AbstractSpriteRequest>(body->getSprite()), 1);
        rendering->setCamera(camera);
    }
    void TearDown() override
    {
        // Key state outlives the fixture, so a test that stops early with a key down would
        // otherwise pass it on to the next one.
        for (int vk : {VK_LEFT, VK_RIGHT, VK_DOWN})
            Input::feedKey(vk, false);
        EntityFactory::setWorld(nullptr);
        GameServicesTest::TearDown();
    }

    /// n frames with the keys as they are, each position noted.
    void play(int n)
    {
        for (int i = 0; i < n; ++i) {
            Display::clear(0, 0, 0);
            frame();
            // Positions are noted after the frame has moved the player, one line per frame. The
            // test plays 45 + 40 + 12 + 50 + 40 + 90 + 10 = 287 frames, so changing any of these
            // counts changes the committed table as well.
            path << floatToText(body->x_pos) << " " << floatToText(body->y_pos) << "\n";
            // Keeps the peak, because splashes expire and may be gone by the time the test looks.
            splashesSeen = std::max(splashesSeen, countSplashes());
        }
    }
    // Counts each active entity other than the player as a splash. This holds only while the level
    // spawns nothing else; another entity would also break the test's final check for zero.
    int countSplashes() const
    {
        ObjectBag* all = entities->getWorld()->getEntityManager()->getActiveEntities();
        int n = 0;
        for (int i = 0; i < all->getSize(); ++i)
            if (auto* e = dynamic_cast<Entity*>(all->get(i)); e && e != player)
                ++n;
        return n;
    }

    TempDir dir;
    Entity* player = nullptr;
    RenderBodyComponent* body = nullptr;
    std::ostringstream path;
    int splashesSeen = 0;
};

// Each stage starts where the one before it left the player, so a changed frame count or key
// shifts all the later stages.
TEST_F(PlayerLevel, RunJumpDoubleJumpDropThroughAndWade)
{
    auto* state = player->getComponent<PlayerComponent>();
    ASSERT_TRUE(state->has_double_jump) << "set by the template";

    Input::feedKey(VK_RIGHT, true); // run, then slide to a stop under the platform
    play(45);
    EXPECT_EQ(state->_state, PlayerComponent::STATE_RUNNING);
    Input::feedKey(VK_RIGHT, false);
    play(40);
    EXPECT_EQ(state->_state, PlayerComponent::STATE_STANDING);
    pressKey(KEY_JUMP); // jump, then double jump at the top: onto the platform
    play(12);
    // Pressed while still in the air from the first jump, so it is the double jump that gains the
    // height.
    pressKey(KEY_JUMP);
    play(50);
    EXPECT_EQ(body->y_pos, 96.0f) << "on the platform of row 7";
    // Down must already be held when jump is pressed; together they mean a drop, not a jump.
    Input::feedKey(VK_DOWN, true);
    pressKey(KEY_JUMP); // down through it
    play(40);
    Input::feedKey(VK_DOWN, false);
    EXPECT_EQ(body->y_pos, 144.0f) << "back on the floor";
    Input::feedKey(VK_RIGHT, true); // into the pool
    play(90);
    Input::feedKey(VK_RIGHT, false);
    EXPECT_GT(splashesSeen, 0) << "splashes while wading";
    // With no direction held, wading makes no new splashes, so the ones left can run out.
    play(10);
    EXPECT_EQ(countSplashes(), 0) << "each splash lives its lifespan";

    // The sprite is drawn where its body says, through the camera.
    RenderCamera* camera = rendering->getCamera();
    int sx = int(body->x_pos - camera->getX()), sy = int(body->y_pos - camera->getY());
    // Eight pixels in is the middle of the 16-pixel sprite; 24 down is the middle of the tile
    // beneath it, y 168 in the level when the player stands at 144.
    EXPECT_EQ(pixel(sx + 8, sy + 8), 0x00FF00u);
    EXPECT_EQ(pixel(sx + 8, sy + 24), 0x808080u) << "the floor under the feet";

    std::ifstream committed(std::string(KX_GAME_TEST_DATA) + "/player_path.txt");
    std::stringstream expected;
    expected << committed.rdbuf();
    // The comparison is of exact text. A table that cannot be opened reads as empty, so it also
    // counts as a difference and the path is written out.
    if (expected.str() != path.str()) {
        std::ofstream(std::string(KX_GAME_TEST_OUTPUT) + "/player_path.txt") << path.str();
        ADD_FAILURE() << "the path differs from tests/game/data/player_path.txt; this run's is in "
                      << KX_GAME_TEST_OUTPUT;
    }
}

} // namespace
