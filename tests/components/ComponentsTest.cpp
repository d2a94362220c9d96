// The game's components: their registration in the scripting chain, the
// operations they carry, and how the entity factory fills them from files.

#include "components/AttackableComponent.h"
#include "components/CollidableBodyComponent.h"
#include "components/HealthComponent.h"
#include "components/LifespanComponent.h"
#include "components/PathFollowerComponent.h"
#include "components/PlayerComponent.h"
#include "components/ProjectileComponent.h"
#include "components/ProjectileLauncherComponent.h"
#include "components/PropertiesComponent.h"
#include "components/RecentlyDamagedComponent.h"
#include "components/RenderBodyComponent.h"
#include "components/ScriptableComponent.h"
#include "content/ComponentTemplate.h"
#include "content/ContentDb.h"
#include "content/EntityFactory.h"
#include "content/VaskFile.h"
#include "entities/ComponentTypeManager.h"
#include "entities/Entity.h"
#include "entities/World.h"
#include "platform/System.h"
#include "scripting/Register.h"
#include "support/TempDir.h"
#include "support/Zip.h"

#include <gtest/gtest.h>

using namespace vt;
using namespace kestrix;

namespace {

// The names the components are registered under, spelled exactly as schemas and templates write
// them. A component added to the game needs its name here to be covered by the spawn test.
const char* const kNames[] = {"boss",
                              "projectile_launcher",
                              "zone",
                              "projectile",
                              "path_follower",
                              "lifespan",
                              "destroyed",
                              "collectable_item",
                              "damages_player",
                              "attackable",
                              "health_bar",
                              "particle_generator",
                              "recently_damaged",
                              "health",
                              "player",
                              "properties",
                              "collidable_body",
                              "render_body",
                              "zone_teleporter",
                              "scriptable"};

/// A component as the factory makes it from a template of these values,
/// under a schema of that name listing the fields.
template <class T>
Ref<T> made(const std::string& name, const std::map<std::string, std::string>& values)
{
    // Every field is declared as a string, whatever the member it fills. The numeric results
    // below, such as "750" arriving as 750.0f, therefore come from the member's own type and not
    // from the schema.
    Ref<ComponentSchema> schema = ComponentSchema::Create(name, "");
    Ref<ComponentTemplate> t = ComponentTemplate::Create(schema);
    for (const auto& [field, value] : values) {
        Ref<ComponentField> f(new ComponentField());
        f->setName(field)->setDataType("string");
        schema->addField(f);
        t->_setFieldValue(field, value);
    }
    // T has to be the class registered under the given name, since the factory chooses the class
    // from the schema's name alone.
    return cast<T>(EntityFactory::_createComponent(t.get()));
}

class Components : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs before each test of the fixture, so registering the same types again within one
        // process has to be harmless.
        registerScriptingTypes();
        // The sink is shared by the whole process, so TearDown takes it out again and later tests
        // get their debug output back.
        setDebugSink([](const std::string&) {});
    }
    void TearDown() override { setDebugSink(nullptr); }
};

TEST_F(Components, AllTwentyAreRegisteredInTheScriptingChainAndSpawn)
{
    for (const char* name : kNames) {
        // Adds the component's name to any failure inside the loop, which would otherwise not say
        // which of the names was at fault.
        SCOPED_TRACE(name);
        const Class* cls = ComponentTypeManager::_getTypeForMeta(name);
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(cls->getSuperClass(), EntityComponent::staticClass()) << "a direct subclass";
        // A schema without fields is enough here: each component must spawn with nothing filled
        // in.
        Ref<ComponentTemplate> t = ComponentTemplate::Create(ComponentSchema::Create(name, ""));
        Ref<EntityComponent> c = EntityFactory::_createComponent(t.get());
        ASSERT_TRUE(c);
        // Ties the two routes together: the class the factory instantiates is the one the name
        // lookup returns.
        EXPECT_EQ(c->getClass(), cls);
    }
    EXPECT_NE(ComponentTypeManager::getTypeForMetaName("scriptable"), nullptr);
}

TEST_F(Components, OperationsAndTheirEdgeCases)
{
    // Paths: no group, an empty group, points with missing fields.
    EXPECT_TRUE(made<PathFollowerComponent>("path_follower", {})->_points.empty());
    // Built directly instead of through the factory, so the test can set the points group itself
    // and then call afterCreate, the step that turns that group into the _points list.
    Ref<PathFollowerComponent> empty(new PathFollowerComponent());
    empty->points = new VaskGroup();
    empty->afterCreate();
    EXPECT_TRUE(empty->_points.empty());
    // -1 means that no point has been started; afterCreate only builds the list and leaves the
    // first beginPoint to others.
    EXPECT_EQ(empty->_currentPointNumber, -1);
    Ref<VaskFile> doc = VaskFile::Load(
        "[points] { [a] { x_speed = 1.5; frameset_name = fly_left; } [b] { y_distance = 32; } }");
    Ref<PathFollowerComponent> path(new PathFollowerComponent());
    // The document's only top-level group is [points]; its children [a] and [b] become points 0
    // and 1 in file order.
    path->points = doc->m_Groups[0];
    path->afterCreate();
    ASSERT_EQ(path->_points.size(), 2u);
    EXPECT_EQ(path->_points[0]->_xSpeed, 1.5f);
    EXPECT_EQ(path->_points[0]->_frameset, "fly_left");
    // Point b gives only y_distance, so its speed reads as 0 and its frameset as empty text. A
    // missing field is not an error.
    EXPECT_EQ(path->_points[1]->_xSpeed, 0.0f);
    EXPECT_EQ(path->_points[1]->_frameset, "");
    EXPECT_EQ(path->_points[1]->_yDistance, 32.0f);
    // Set to something other than 0 first, so that the check below proves beginPoint restarts the
    // frame count.
    path->_currentPointFrames = 9;
    path->beginPoint(1);
    EXPECT_EQ(path->_currentPoint, path->_points[1]);
    EXPECT_EQ(path->_currentPointFrames, 0);
    // Index 5 is past the two points. The current point becomes null instead of the list being
    // read out of bounds, so callers must expect null after the last point.
    path->beginPoint(5);
    EXPECT_EQ(path->_currentPoint, nullptr);

    // Properties: names without regard to case; the template's fields taken.
    Ref<PropertiesComponent> props =
        made<PropertiesComponent>("properties", {{"is_locked", "1"}, {"colour", "red"}});
    ASSERT_TRUE(props);
    EXPECT_EQ(props->get("is_locked"), "1");
    EXPECT_EQ(props->get("IS_LOCKED"), "1");
    EXPECT_EQ(props->get("Colour"), "red");
    // An unknown name gives empty text, so a caller cannot tell a missing property from one that
    // is set to nothing.
    EXPECT_EQ(props->get("missing"), "");

    // Sound lists split at every comma, untrimmed.
    struct Split
    {
        const char* text;
        std::vector<std::string> parts;
    } splits[] = {{"a,b", {"a", "b"}}, {"", {""}}, {" a, b", {" a", " b"}}};
    // Empty text splits into one empty name, not into an empty list, and blanks next to a comma
    // stay part of the name: " a, b" gives " a" and " b". Code that plays these lists has to cope
    // with an empty entry.
    for (const Split& s : splits) {
        Ref<AttackableComponent> a = made<AttackableComponent>(
            "attackable", {{"hit_sounds", s.text}, {"destroy_sounds", s.text}});
        EXPECT_EQ(a->_hit_sounds, s.parts) << s.text;
        EXPECT_EQ(a->_destroy_sounds, s.parts) << s.text;
        // This list was never given, yet it holds one empty name as well: a field left out is
        // split just like empty text.
        EXPECT_EQ(a->_stomped_sounds, std::vector<std::string>{""});
    }

    // The two values differ, 3 and 1, so the result shows which field the running health is taken
    // from.
    Ref<ProjectileComponent> shot =
        made<ProjectileComponent>("projectile", {{"attack_strength", "3"}, {"health", "1"}});
    EXPECT_EQ(shot->_current_health, 3) << "the striking power, not the health";
    EXPECT_EQ(shot->_fade_delta, -1.0f);
    // The countdown starts at the full interval, not at 0.
    EXPECT_EQ(made<ProjectileLauncherComponent>("projectile_launcher", {{"interval", "750"}})
                  ->_current_interval,
              750.0f);

    Ref<PlayerComponent> player(new PlayerComponent());
    // -0.5 lies within 1.1 either way and stays as it is, sign included; 2.0 lies beyond and is
    // cut to exactly 1.1.
    player->_x_speed = -0.5f;
    player->clampXSpeed(1.1f);
    EXPECT_EQ(player->_x_speed, -0.5f);
    player->_x_speed = 2.0f;
    player->clampXSpeed(1.1f);
    EXPECT_EQ(player->_x_speed, 1.1f);
    // A new player faces right, so the first turn gives left and the second brings it back. Both
    // calls act on the same player, which makes the order of these two lines matter.
    EXPECT_EQ(player->turnAround()->_direction, PlayerComponent::DIRECTION_LEFT);
    EXPECT_EQ(player->turnAround()->_direction, PlayerComponent::DIRECTION_RIGHT);
    player->_state = PlayerComponent::STATE_RUNNING;
    EXPECT_EQ(player->stand()->_state, PlayerComponent::STATE_STANDING);
    EXPECT_EQ(player->_x_speed, 1.1f) << "standing keeps the speed";

    // With no fields given, the trigger collection still exists and is empty, so it can be used
    // without a null check, while the expression stays null until there is one.
    Ref<ScriptableComponent> script = made<ScriptableComponent>("scriptable", {});
    EXPECT_EQ(script->script, "");
    ASSERT_TRUE(script->_triggers);
    EXPECT_TRUE(script->_triggers->isEmpty());
    EXPECT_FALSE(script->_expression);

    EXPECT_EQ(LifespanComponent::Create(400)->delete_after, 400.0f);
    Ref<RecentlyDamagedComponent> record = RecentlyDamagedComponent::Create(500, 2);
    EXPECT_EQ(record->damage_timer, 500.0f);
    EXPECT_EQ(record->damage_done, 2);
    Ref<RenderBodyComponent> body(new RenderBodyComponent());
    body->move(3, 4);
    EXPECT_EQ(body->x_pos, 3.0f) << "without a sprite the position alone moves";
    EXPECT_EQ(body->y_pos, 4.0f);
}

// Two entries are here for their edge cases: _sprite is declared as an ordinary string although
// the component keeps run-time state under that name, and points is marked internal because it is
// a nested group, not a single value.
const char* const kSchemas = R"(
[t:component, n:render_body] {
    [sprite_name] { type = string; } [frame] { type = int; } [sprite_alpha] { type = float; }
    [x_pos] { type = float; } [_sprite] { type = string; }
}
[t:component, n:collidable_body] {
    [width] { type = float; } [collide_top] { type = bool; default = false; }
    [collide_left] { type = bool; default = false; }
}
[t:component, n:health] { [max_health] { type = int; } [current_health] { type = int; } }
[t:component, n:path_follower] { internal* = points; [loop_movement] { type = bool; } }
)";

// The fractions 0.5 and 12.25 are exact in binary, so the test can compare floats for equality.
// collide_left is written True with a capital on purpose, next to a lower-case true.
const char* const kTemplates = R"(
[t:template, n:bat] {
    [render_body] { sprite_name = trevok.enemies.bat; frame = 3; sprite_alpha = 0.5; x_pos = 12.25; _sprite = nope; }
    [collidable_body] { width = 16; collide_top = true; collide_left = True; }
    [health] { max_health = 2; current_health = 2; }
    [path_follower] { loop_movement = true; [points] { [p] { x_speed = 1; x_distance = 32; } } }
}
)";

TEST_F(Components, TheFactoryFillsThemFromTheContentFiles)
{
    kxtest::TempDir dir;
    dir.write("components.vask", kSchemas);
    dir.write("templates/bat.vask", kTemplates);
    Ref<ContentDb> db = ContentDb::Create();
    // Order matters: files are first added, then loaded, and the component schemas come before the
    // templates that name them. buildTemplates comes last, and only then is a template fetched.
    db->addComponentsFile(dir / "components.vask");
    db->loadComponentsFiles();
    db->addTemplateDirectory(dir / "templates");
    db->loadTemplates();
    db->buildTemplates();
    Ref<EntityTemplate> bat = db->getObjectTemplate("bat");
    ASSERT_TRUE(bat);
    Ref<World> world = make<World>();
    EntityFactory::setWorld(world.get());
    Entity* e = EntityFactory::spawnObject(bat.get(), "bat_1");
    // The factory keeps the world in static state. Clearing it before the first ASSERT means that
    // a failed check, which leaves the function early, cannot leave the factory pointing at a
    // destroyed world. The entity stays usable because the local Ref still holds the world.
    EntityFactory::setWorld(nullptr);
    ASSERT_NE(e, nullptr);

    auto* body = e->getComponent<RenderBodyComponent>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->sprite_name, "trevok.enemies.bat");
    EXPECT_EQ(body->frame, 3);
    EXPECT_EQ(body->sprite_alpha, 0.5f);
    EXPECT_EQ(body->x_pos, 12.25f);
    EXPECT_FALSE(body->_sprite) << "run-time state is never filled";
    auto* box = e->getComponent<CollidableBodyComponent>();
    EXPECT_EQ(box->width, 16.0f);
    EXPECT_EQ(box->collide_top, 1);
    EXPECT_EQ(box->collide_left, 0) << "only \"true\" is true";
    auto* health = e->getComponent<HealthComponent>();
    EXPECT_EQ(health->max_health, 2);
    auto* path = e->getComponent<PathFollowerComponent>();
    ASSERT_NE(path, nullptr);
    ASSERT_TRUE(path->points);
    // Compares addresses, not contents: the component points at the very group the template holds.
    // Changing it through one entity would change the template and whatever else is spawned from
    // it.
    EXPECT_EQ(
        path->points.get(),
        cast<VaskGroup>(bat->getComponentTemplate("path_follower")->getRawField("points")).get())
        << "the template's own group";
    // Nothing here calls afterCreate, so the filled list shows that spawning ran it, and ran it
    // after points was set.
    ASSERT_EQ(path->_points.size(), 1u);
    EXPECT_EQ(path->_points[0]->_xDistance, 32.0f);
    EXPECT_EQ(path->loop_movement, 1);
}

} // namespace
