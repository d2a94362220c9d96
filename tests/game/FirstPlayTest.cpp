// What a new player meets in the committed world, played on the real game
// frame by frame: every hit in the places where one seemed to move the
// ninja back to a zone's entry is the knock-back and nothing else; the
// hermit greets the player and leaves the way open; the winged sandals lie
// where they are seen and vanish with a sparkle; the start zone's door
// opens on screen.

#include "components/CollectableItemComponent.h"
#include "components/CollidableBodyComponent.h"
#include "components/DamagesPlayerComponent.h"
#include "components/HealthComponent.h"
#include "components/ParticleGeneratorComponent.h"
#include "components/PlayerComponent.h"
#include "components/ProjectileComponent.h"
#include "components/RecentlyDamagedComponent.h"
#include "components/RenderBodyComponent.h"
#include "components/ZoneComponent.h"
#include "components/ZoneTeleporterComponent.h"
#include "content/EntityFactory.h"
#include "drive/Busiest.h"
#include "drive/Pilot.h"
#include "drive/SteeredGame.h"
#include "entities/Entity.h"
#include "entities/EntityManager.h"
#include "entities/World.h"
#include "framework/GameEvent.h"
#include "game/Register.h"
#include "game/screens/GameplayScreen.h"
#include "gfx/Rectangle2D.h"
#include "gfx/cameras/RenderCamera.h"
#include "gfx/requests/ImageSprite.h"
#include "gfx/resources/AnimationResource.h"
#include "platform/media/Input.h"
#include "scripting/GameKeys.h"
#include "scripting/actions/ShowMessageBoxAction.h"
#include "support/GameServices.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <vector>

using namespace vt;
using namespace kestrix;
using namespace kxtest;
using namespace kxdrive;

namespace {

/// Where the player stands and how he moves: all that the physics reads.
struct Pose
{
    float x = 0, y = 0, xSpeed = 0, ySpeed = 0, collideTimer = 0;
    uint8_t direction = 0, state = 0, falling = 0, jumping = 0, doubleJumping = 0;
};

class FirstPlay : public HeadlessTest
{
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        registerGameTypes();
        SteeredGame::registerTypes();
        game->begin();
        ASSERT_TRUE(startPlaying(*game, _clock));
    }
    void TearDown() override
    {
        pilot.release();
        releaseServices(game->getKernel());
        HeadlessTest::TearDown();
    }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            game->frame(_clock);
    }
    bool settled() const { return game->_backgroundActionsService->getActionCount() == 0; }
    Entity* entity(const std::string& tag) const
    {
        return game->_entityService->getEntityByTag(tag);
    }
    /// The first entity of the zone whose tag begins so.
    Entity* first(const std::string& prefix) const
    {
        ObjectBag* all = game->_entityService->getWorld()->getEntityManager()->getActiveEntities();
        for (int i = 0; i < all->getSize(); ++i)
            if (auto* e = dynamic_cast<Entity*>(all->get(i));
                e && e->getTag().rfind(prefix, 0) == 0)
                return e;
        return nullptr;
    }
    int health() const { return pilot.player()->getComponent<HealthComponent>()->current_health; }

    /// Into a zone, as its own teleporters bring him; into another level
    /// first through a door to its start zone, where its player stands.
    void travel(const std::string& zone, int arriveX = 0, int arriveY = 0)
    {
        struct Start
        {
            const char *prefix, *level, *zone;
            int x, y;
        };
        const Start starts[] = {
            {"earth_temple.", "trevok.levels.earth_temple", "earth_temple.zone_01", 144, 112},
            {"tower_of_doom.", "trevok.levels.tower_of_doom", "tower_of_doom.zone_01", 48, 1072}};
        for (const Start& to : starts) {
            if (zone.rfind(to.prefix, 0) != 0 ||
                game->_sessionDbService->getString("player.current_level") == to.level)
                continue;
            Entity* door = EntityFactory::spawnObject(
                game->_contentService->getTemplate("base_zone_teleporter").get(), "");
            auto* t = door->getComponent<ZoneTeleporterComponent>();
            t->x_pos = int(pilot.x()) - 4, t->y_pos = int(pilot.y()) - 4, t->width = t->height = 24;
            t->requires_input = 0;
            t->target_level = to.level;
            t->target_zone = to.zone;
            t->player_x = to.x, t->player_y = to.y;
            door->refresh();
            for (int i = 0; i < 600 && !(pilot.playing() && settled() &&
                                         pilot.session(std::string("stats.zones.") + to.zone) == 1);
                 ++i)
                frames(1);
        }
        if (arriveX) { // where one of the zone's ways in puts him
            Ref<ZoneTeleporterComponent> to(new ZoneTeleporterComponent());
            to->target_zone = zone, to->player_x = arriveX, to->player_y = arriveY;
            for (const Ref<GameScreen>& screen : game->screens()->getScreens())
                if (auto* gameplay = dynamic_cast<GameplayScreen*>(screen.get()))
                    gameplay->moveToZone(to.get());
        } else if (pilot.session("stats.zones." + zone) == 0) {
            enterZone(*game, zone); // at once, no fade
        }
        frames(2); // the zone's entities made
        for (int i = 0; i < 120 && !settled(); ++i)
            frames(1);
        ASSERT_EQ(pilot.session("stats.zones." + zone), 1) << zone;
    }
    /// The open text box typed out (D held) and closed with S.
    void readTheBox()
    {
        ASSERT_NE(pilot.textBox(), nullptr);
        Input::feedKey(KEY_ATTACK, true);
        for (int i = 0; i < 900 && pilot.textBox()->_state != ShowMessageBoxAction::STATE_WAITING;
             ++i)
            frames(1);
        Input::feedKey(KEY_ATTACK, false);
        Ref<ShowMessageBoxAction> box(pilot.textBox());
        tapKey(KEY_JUMP);
        for (int i = 0; i < 120 && pilot.textBox() == box.get(); ++i)
            frames(1);
    }
    /// The sprite's picture lies wholly within what the camera shows.
    bool onScreen(const ImageSprite& sprite, float width) const
    {
        const RenderCamera* camera = game->_renderingService->getCamera();
        return sprite.getX() >= camera->getX() && sprite.getX() + width <= camera->getX() + 220 &&
               sprite.getY() >= camera->getY() && sprite.getY() + 16 <= camera->getY() + 144;
    }
    Pose pose() const
    {
        const PlayerComponent* p = pilot.state();
        return {pilot.x(),     pilot.y(), p->_x_speed,    p->_y_speed,    p->_collide_timer,
                p->_direction, p->_state, p->_is_falling, p->_is_jumping, p->_is_double_jumping};
    }
    void place(const Pose& at)
    {
        RenderBodyComponent* body = pilot.body();
        body->x_pos = at.x;
        body->y_pos = at.y;
        body->getSprite()->setPosition(at.x, at.y);
        PlayerComponent* p = pilot.state();
        p->_x_speed = at.xSpeed, p->_y_speed = at.ySpeed, p->_collide_timer = at.collideTimer;
        p->_direction = at.direction, p->_state = at.state;
        p->_is_falling = at.falling, p->_is_jumping = at.jumping;
        p->_is_double_jumping = at.doubleJumping;
    }
    /// The player standing still on the ground at (x, y), facing that way.
    void stand(float x, float y, uint8_t direction)
    {
        Pose still;
        still.x = x, still.y = y, still.direction = direction;
        place(still);
        frames(2);
    }
    /// Where the player is after each of n frames.
    std::vector<std::pair<float, float>> path(int n)
    {
        std::vector<std::pair<float, float>> out;
        for (int i = 0; i < n; ++i) {
            frames(1);
            out.emplace_back(pilot.x(), pilot.y());
        }
        return out;
    }

    Ref<SteeredGame> game{new SteeredGame()};
    Pilot pilot{*game};
};

// --- Hits --------------------------------------------------------------------------------

struct Hit
{
    const char* name;
    const char* zone;
    const char* enemy; // the first entity whose tag begins so; "" for a launcher's bolt
    float column, row; // where a bolt finds the player standing, in the room's cells
    uint8_t facing;
};

void PrintTo(const Hit& h, std::ostream* out)
{
    *out << h.name;
}

constexpr uint8_t kRight = PlayerComponent::DIRECTION_RIGHT;

// The places a player reported the ninja moved back to the entry, and one
// of each enemy that hits from the side. An enemy walks into a player
// standing in its way; a bolt flies into one standing in its line.
const Hit kHits[] = {
    {"a bolt on the cave's planks", "overworld.zone_08", "", 16, 3, kRight},
    {"a bolt in the armoury's lane", "tower_of_doom.zone_02", "", 19, 6, kRight},
    {"a guard at the temple's gate", "overworld.zone_05", "guard_", 0, 0, kRight},
    {"a guard under the woods' deck", "overworld.zone_03", "guard_", 0, 0, kRight},
    {"a slime in the start zone", "overworld.start_zone", "slime_", 0, 0, kRight},
    {"a bat over the cliffs' floor", "overworld.zone_06", "bat_", 0, 0, kRight},
};

class Hits : public FirstPlay, public ::testing::WithParamInterface<Hit>
{
};

// The hit moves the body by the knock-back's step (2.5 back, 4 up) and one
// step of the movement it gives, away from the enemy; from then on the
// player goes exactly where a player given that knock-back with nothing
// else about goes, frame by frame, and comes to rest inside the zone: no
// hit puts him anywhere else.
TEST_P(Hits, EndWhereTheKnockBackPutsThePlayer)
{
    const Hit& h = GetParam();
    travel(h.zone);
    Entity* enemy = *h.enemy ? first(h.enemy) : nullptr;
    // The one enemy (or the launcher), no other and no item.
    ObjectBag* all = game->_entityService->getWorld()->getEntityManager()->getActiveEntities();
    for (int i = 0; i < all->getSize(); ++i)
        if (auto* e = dynamic_cast<Entity*>(all->get(i));
            e && e != enemy &&
            (e->getComponent<DamagesPlayerComponent>() ||
             e->getComponent<CollectableItemComponent>()))
            game->_entityService->getWorld()->deleteEntity(e);
    frames(1);
    if (*h.enemy) {
        ASSERT_NE(enemy, nullptr) << h.enemy;
        const auto* box = enemy->getComponent<CollidableBodyComponent>();
        // Just short of it: walking left it comes into him, walking right it
        // comes back.
        stand(box->x_pos - 18, box->y_pos, h.facing);
    } else {
        stand(pilot.col(h.column), pilot.row(h.row), h.facing);
    }
    ASSERT_TRUE(pilot.onGround());
    const int before = health();
    Pose hitFrom, hit;
    auto recorded = [this] { return pilot.player()->getComponent<RecentlyDamagedComponent>(); };
    for (int i = 0; i < 400 && !recorded(); ++i) {
        hitFrom = pose();
        frames(1);
        hit = pose();
    }
    ASSERT_NE(recorded(), nullptr) << "hit";
    if (enemy) { // one hit: the enemy goes, as if nothing else were about
        game->_entityService->getWorld()->deleteEntity(enemy);
        game->_entityService->getWorld()->refreshEntity(enemy);
    }
    const float away = h.facing == kRight ? -1.0f : 1.0f;
    const float dx = (hit.x - hitFrom.x) * away;
    EXPECT_TRUE(std::fabs(dx - 2.5f) < 0.01f || std::fabs(dx - 5.0f) < 0.01f) << dx;
    EXPECT_GE(hit.y - hitFrom.y, -8.0f - 0.01f);
    EXPECT_LE(hit.y - hitFrom.y, -4.0f + 0.01f);
    EXPECT_EQ(hit.xSpeed, 2.5f);
    EXPECT_NE(hit.direction, h.facing) << "turned to face the way he is thrown";

    const auto thrown = path(150);
    EXPECT_EQ(health(), before - 1) << "one hit, half a heart";
    ASSERT_TRUE(pilot.onGround());
    const auto* zone = entity(h.zone)->getComponent<ZoneComponent>();
    EXPECT_GE(thrown.back().first, float(zone->x_pos));
    EXPECT_LE(thrown.back().first + 16, float(zone->x_pos + zone->width));

    place(hit); // the same knock-back, with the enemy gone
    const auto alone = path(150);
    for (size_t f = 0; f < thrown.size(); ++f) {
        ASSERT_EQ(thrown[f].first, alone[f].first) << "x, frame " << f;
        ASSERT_EQ(thrown[f].second, alone[f].second) << "y, frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Places, Hits, ::testing::ValuesIn(kHits),
                         [](const ::testing::TestParamInfo<Hit>& info) {
                             std::string name;
                             for (char c : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

// At the temple's gate the player stands at the foot of the hill, facing it,
// and the guard walks into him from behind: a side contact. He is hurt once
// and knocked back away from the way he faces, over the guard; rising over
// it is no stomp, so the guard lives and he flies as a knock-back alone
// throws him.
TEST_F(FirstPlay, AGuardWalkingIntoAPlayerFromBehindHurtsHimAndIsNotStomped)
{
    travel("overworld.zone_05");
    Entity* guard = first("guard_");
    ASSERT_NE(guard, nullptr);
    const std::string tag = guard->getTag();
    const auto* box = guard->getComponent<CollidableBodyComponent>();
    const int guardHealth = guard->getComponent<HealthComponent>()->current_health;
    for (int i = 0; i < 400 && box->x_pos > pilot.col(18); ++i)
        frames(1);                            // off along its beat
    stand(pilot.col(20), box->y_pos, kRight); // against the hill's face
    ASSERT_TRUE(pilot.onGround());
    const int before = health();
    Pose hit;
    auto recorded = [this] { return pilot.player()->getComponent<RecentlyDamagedComponent>(); };
    for (int i = 0; i < 400 && !recorded(); ++i) {
        frames(1);
        hit = pose();
    }
    ASSERT_NE(recorded(), nullptr) << "hit";
    EXPECT_LT(hit.x, pilot.col(20)) << "thrown back over the guard";
    EXPECT_NE(hit.direction, kRight);
    const auto thrown = path(150);
    EXPECT_EQ(health(), before - 1) << "one hit, half a heart";
    guard = entity(tag); // a stomp may have killed it
    ASSERT_NE(guard, nullptr) << "not stomped to death";
    EXPECT_EQ(guard->getComponent<HealthComponent>()->current_health, guardHealth) << "not stomped";
    ASSERT_TRUE(pilot.onGround());

    game->_entityService->getWorld()->deleteEntity(guard);
    game->_entityService->getWorld()->refreshEntity(guard);
    place(hit); // the same knock-back, with the guard gone
    const auto alone = path(150);
    for (size_t f = 0; f < thrown.size(); ++f) {
        ASSERT_EQ(thrown[f].first, alone[f].first) << "x, frame " << f;
        ASSERT_EQ(thrown[f].second, alone[f].second) << "y, frame " << f;
    }
}

// In the armoury a bolt flies at a standing ninja's head: drawn through it
// (a row of the picture shows the bolt's yellows and his blues side by side,
// not the bolt wholly above him), it hits him; jumped, it passes under him.
TEST_F(FirstPlay, TheArmourysBoltsFlyThroughAStandingNinjasHeadAndUnderAJump)
{
    travel("tower_of_doom.zone_02");
    auto bolt = [this]() -> RenderBodyComponent* {
        ObjectBag* all = game->_entityService->getWorld()->getEntityManager()->getActiveEntities();
        for (int i = 0; i < all->getSize(); ++i)
            if (auto* e = dynamic_cast<Entity*>(all->get(i)))
                if (auto* p = e->getComponent<ProjectileComponent>(); p && p->can_harm_player)
                    return e->getComponent<RenderBodyComponent>();
        return nullptr;
    };
    auto hurt = [this] { return pilot.player()->getComponent<RecentlyDamagedComponent>(); };
    auto near = [&](float from, float to) {
        for (int i = 0; i < 400; ++i) {
            frames(1);
            if (RenderBodyComponent* b = bolt();
                b && from <= b->x_pos - pilot.x() && b->x_pos - pilot.x() < to)
                return b;
        }
        return static_cast<RenderBodyComponent*>(nullptr);
    };
    const float x = pilot.col(19), y = pilot.row(6);

    stand(x, y, kRight);
    RenderBodyComponent* b = near(4, 14); // over his back half, not yet at his edge
    ASSERT_NE(b, nullptr) << "a bolt comes";
    const RenderCamera* camera = game->_renderingService->getCamera();
    auto shown = [&](float mx, float my) {
        return pixel(int(2 * (mx - camera->getX())), int(2 * (my - camera->getY())));
    };
    bool through = false;
    for (float row = y - 6; row < y + 8; row += 0.5f) {
        bool yellow = false, blue = false;
        for (float col = b->x_pos; col < b->x_pos + 10; col += 0.5f)
            yellow |= shown(col, row) == 0xF8CC48 || shown(col, row) == 0xFCF0A0;
        for (float col = x; col < b->x_pos; col += 0.5f)
            blue |= shown(col, row) == 0x2C3C78 || shown(col, row) == 0x3C64C0;
        through |= yellow && blue;
    }
    EXPECT_TRUE(through) << "drawn over his head, not through it";
    for (int i = 0; i < 20 && !hurt(); ++i)
        frames(1);
    EXPECT_NE(hurt(), nullptr) << "a standing ninja is hit";

    for (int i = 0; i < 200 && hurt(); ++i)
        frames(1);
    stand(x, y, kRight);
    ASSERT_NE(near(16, 26), nullptr);
    tapKey(KEY_JUMP);
    for (int i = 0; i < 60; ++i) {
        frames(1);
        ASSERT_EQ(hurt(), nullptr) << "jumped, frame " << i;
    }
    EXPECT_TRUE(pilot.onGround());
}

// --- Doors ---------------------------------------------------------------------------------

// The ninja is drawn a pixel off his box's middle, toward the way he faces.
// Come back to a tower door from the room's wall, facing left, Up takes him
// while his drawn middle is over the last pixel of the arch's dark opening,
// and not once he stands over its stones.
TEST_F(FirstPlay, EveryTowerDoorTakesTheDrawnNinjaOverItsWholeOpening)
{
    const struct
    {
        const char *zone, *next;
        float opening; // the first x of the arch's dark opening, in the map
    } doors[] = {{"tower_of_doom.zone_01", "tower_of_doom.zone_02", 408},
                 {"tower_of_doom.zone_02", "tower_of_doom.zone_03", 408},
                 {"tower_of_doom.zone_03", "tower_of_doom.zone_04", 488},
                 {"tower_of_doom.zone_04", "tower_of_doom.zone_05", 440},
                 {"tower_of_doom.zone_05", "tower_of_doom.zone_06", 456},
                 {"tower_of_doom.zone_06", "tower_of_doom.zone_07", 344}};
    const uint8_t left = PlayerComponent::DIRECTION_LEFT;
    travel(doors[0].zone);
    for (const auto& d : doors) {
        SCOPED_TRACE(d.zone);
        ASSERT_EQ(pilot.session(std::string("stats.zones.") + d.zone), 1);
        auto through = [&] { return pilot.session(std::string("stats.zones.") + d.next) == 1; };
        stand(d.opening + 10, pilot.row(6), left); // drawn middle 1 px past the opening
        Input::feedKey(VK_UP, true);
        frames(10);
        EXPECT_FALSE(through()) << "over the stones";
        stand(d.opening + 8, pilot.row(6), left); // drawn middle over its last pixel
        for (int i = 0; i < 300 && !(through() && pilot.playing() && settled()); ++i)
            frames(1);
        Input::feedKey(VK_UP, false);
        ASSERT_TRUE(through()) << "not taken at the opening's last pixel";
        frames(2);
    }
}

// --- What the world shows ------------------------------------------------------------------

// Coming out of the temple's low passage the player is greeted before he
// reaches the hermit, two boxes of text; then the hermit steps up onto the
// ledge beside him and the way east is open, no punch needed.
TEST_F(FirstPlay, TheHermitGreetsThePlayerWhoComesNearAndLeavesTheWayOpen)
{
    travel("earth_temple.zone_01");
    Entity* hermit = entity("hermit");
    ASSERT_NE(hermit, nullptr);
    const auto* box = hermit->getComponent<CollidableBodyComponent>();
    const float hermitX = box->x_pos, hermitY = box->y_pos;
    Input::feedKey(VK_RIGHT, true);
    for (int i = 0; i < 600 && !pilot.textBox(); ++i)
        frames(1);
    pilot.release();
    ASSERT_NE(pilot.textBox(), nullptr) << "greeted";
    EXPECT_LE(pilot.x() + 16, hermitX) << "before the player reached him";
    EXPECT_GE(pilot.x() + 16, hermitX - 40) << "once the player came near";
    readTheBox();
    readTheBox();
    for (int i = 0; i < 30; ++i)
        frames(1);
    EXPECT_EQ(pilot.textBox(), nullptr);
    EXPECT_EQ(box->x_pos, hermitX - 16) << "onto the ledge";
    EXPECT_EQ(box->y_pos, hermitY - 32);
    Input::feedKey(VK_RIGHT, true);
    for (int i = 0; i < 600 && pilot.session("stats.zones.earth_temple.zone_02") == 0; ++i)
        frames(1);
    pilot.release();
    EXPECT_EQ(pilot.session("stats.zones.earth_temple.zone_02"), 1) << "the way east is open";
}

// The way into the shrine arrives in sight of the winged sandals on their
// shrine; walked into, they vanish as the other power-ups do, with glints
// where the player stands.
TEST_F(FirstPlay, TheSandalsLieInSightOnTheShrineAndVanishWithASparkle)
{
    travel("earth_temple.zone_04", 2048, 304); // from the flooded hall
    Entity* sandals = first("double_jump_");
    ASSERT_NE(sandals, nullptr);
    ImageSprite* sprite = sandals->getComponent<RenderBodyComponent>()->getSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(onScreen(*sprite, 16)) << "seen on arrival";
    EXPECT_EQ(pilot.state()->has_double_jump, 0);
    const float x = sandals->getComponent<CollidableBodyComponent>()->x_pos;
    stand(x - 24, pilot.y(), PlayerComponent::DIRECTION_RIGHT);
    Input::feedKey(VK_RIGHT, true);
    for (int i = 0; i < 120 && !pilot.state()->has_double_jump; ++i)
        frames(1);
    pilot.release();
    ASSERT_EQ(pilot.state()->has_double_jump, 1);
    bool sparkled = false;
    for (int i = 0; i < 30 && !sparkled; ++i) {
        frames(1);
        ObjectBag* all = game->_entityService->getWorld()->getEntityManager()->getActiveEntities();
        for (int k = 0; k < all->getSize(); ++k)
            if (auto* e = dynamic_cast<Entity*>(all->get(k)))
                if (auto* g = e->getComponent<ParticleGeneratorComponent>();
                    g && g->particle_sprite == "trevok.particles.sparkle" &&
                    std::fabs(g->x_pos - (pilot.x() + 7)) < 24)
                    sparkled = true;
    }
    EXPECT_TRUE(sparkled) << "glints where the player stands";
    EXPECT_EQ(first("double_jump_"), nullptr) << "gone";
}

// With the four artifacts the player comes back from the meadow: the door
// opens, grinding and shaking the ground, while the camera shows it.
TEST_F(FirstPlay, TheStartZoneDoorOpensOnScreen)
{
    for (const char* a : {"earth", "fire", "water", "wind"})
        game->_sessionDbService->setInt(std::string("trevok.powerups.") + a + "_artifact", 1);
    GameEvent::fireEvent("ARTIFACT_COLLECTED");
    ASSERT_EQ(pilot.session("player.can_enter_final_zone"), 1);
    travel("overworld.zone_02");
    Input::feedKey(VK_LEFT, true);
    for (int i = 0; i < 600 && !entity("final_zone_door_instance"); ++i)
        frames(1);
    pilot.release();
    Entity* door = entity("final_zone_door_instance");
    ASSERT_NE(door, nullptr);
    ImageSprite* sprite = door->getComponent<RenderBodyComponent>()->getSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->_animation.get(),
              game->_resourceService->get("trevok.entities.final_zone_door.open", false).get());
    bool shaken = false, shown = true;
    for (int i = 0; i < 90; ++i) {
        frames(1);
        const RenderCamera* camera = game->_renderingService->getCamera();
        shaken = shaken || camera->getX() != camera->getPosition()->_xPos ||
                 camera->getY() != camera->getPosition()->_yPos;
        shown = shown && onScreen(*sprite, 32);
    }
    EXPECT_TRUE(shaken) << "the ground shook";
    EXPECT_TRUE(shown) << "with the door on screen all along";
    EXPECT_TRUE(pilot.doorTeleporter());
}

} // namespace
