/*
 * Checks how EntityFactory turns templates into components, and components into tagged and grouped
 * entities in a World. The fixture registers small component classes, builds templates whose
 * schemas match them only in part, and hands a fresh world to the factory, which keeps it in
 * static state until TearDown clears it. Components write the order of their hooks to `g_log`,
 * while the factory's debug lines are gathered in `_debug`; the tests compare both with exact
 * texts. The last tests fill the world to its bound and watch when spawns are refused and when a
 * refusal is said again.
 */
#include "content/EntityFactory.h"
#include "content/ContentDb.h"
#include "content/Register.h"
#include "content/VaskGroup.h"
#include "entities/Entity.h"
#include "entities/EntityProcessingSystem.h"
#include "entities/World.h"
#include "platform/Exception.h"
#include "platform/System.h"
#include "platform/reflect/Registry.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

// Shared by the components of a test and cleared in SetUp, so a test sees just its own hook calls.
std::string g_log;

// Start values are chosen so that a write shows: `visible` and `solid` begin at 9, which is
// neither true nor false, and `label` begins as "unset", which differs from an empty text.
class StatsComponent : public EntityComponent
{
    VT_CLASS(StatsComponent, EntityComponent)
public:
    // The count is logged as it stands during the call, so "before(0) after(12)" proves the fields
    // were filled between the two hooks.
    void beforeCreate() override { g_log += "before(" + std::to_string(count) + ") "; }
    void afterCreate() override { g_log += "after(" + std::to_string(count) + ") "; }
    int count = 0;
    float speed = 0;
    std::string label = "unset";
    uint8_t visible = 9;
    uint8_t solid = 9;
    int _timer = 5;
    int m_timer = 6;
    int untouched = 7;
    Ref<VaskGroup> points;
};

class ScriptedComponent : public EntityComponent
{
    VT_CLASS(ScriptedComponent, EntityComponent)
public:
    // Once registered as a method, this replaces the filling of fields by reflection. The "!"
    // marks a value that came through here, and `label` is left alone so that a fill by the
    // factory would show.
    void intializeFromTemplate(Ref<ComponentTemplate> t)
    {
        g_log += "init ";
        from = t->getFieldValue("label") + "!";
    }
    std::string label;
    std::string from;
};

// Registered without a "name=" text, so the registry also holds a component class that has none.
class NamelessComponent : public EntityComponent
{
    VT_CLASS(NamelessComponent, EntityComponent)
};

// Lets the tests see which entities the world has handed to its systems: it asks for
// StatsComponent, agrees to run each time and does nothing with the entities, so `getActives()` is
// what counts.
class SeeStatsSystem : public EntityProcessingSystem
{
    VT_CLASS(SeeStatsSystem, EntityProcessingSystem)
public:
    void processEntity(Entity*) override {}
    bool checkProcessing() override { return true; }
};

// SetUp calls this before each test, so registering the same classes again in one process has to
// work.
void registerTestComponents()
{
    registerContentTypes();
    // The "name=" text is what a schema's name is matched against, and there case counts: "stats"
    // is found, "Stats" is not. Field names are matched without regard to case, which is why
    // "Label" is registered with a capital while the schema says "label".
    registerClass<StatsComponent>("StatsComponent", "name=stats")
        .field("count", &StatsComponent::count)
        .field("speed", &StatsComponent::speed)
        .field("Label", &StatsComponent::label)
        .field("visible", &StatsComponent::visible)
        .field("solid", &StatsComponent::solid)
        .field("_timer", &StatsComponent::_timer)
        .field("m_timer", &StatsComponent::m_timer)
        .field("untouched", &StatsComponent::untouched)
        .field("points", &StatsComponent::points);
    registerClass<ScriptedComponent>("ScriptedComponent", "name=scripted")
        .field("label", &ScriptedComponent::label)
        .method("intializeFromTemplate", &ScriptedComponent::intializeFromTemplate);
    registerClass<NamelessComponent>("NamelessComponent");
    registerClass<SeeStatsSystem>("SeeStatsSystem", "component_types=StatsComponent");
}

Ref<ComponentField> field(const std::string& name, const std::string& type)
{
    Ref<ComponentField> f(new ComponentField());
    f->setName(name)->setDataType(type);
    return f;
}

class EntityFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerTestComponents();
        g_log.clear();
        _stats = ComponentSchema::Create("stats", "");
        // The schema and the class differ on purpose: "missing" has no field in StatsComponent,
        // and the class field `untouched` is not listed here. Neither may stop the other fields
        // from being filled.
        for (auto [name, type] :
             std::vector<std::pair<const char*, const char*>>{{"count", "int"},
                                                              {"speed", "float"},
                                                              {"label", "string"},
                                                              {"visible", "bool"},
                                                              {"solid", "bool"},
                                                              {"_timer", "int"},
                                                              {"m_timer", "int"},
                                                              {"missing", "int"}})
            _stats->addField(field(name, type));
        // Internal names stand for groups and not texts. "points" has a field in the class,
        // "absent" has none.
        _stats->_addInternal("points");
        _stats->_addInternal("absent");
        _world = make<World>();
        EntityFactory::setWorld(_world.get());
        // The sink captures the fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        setDebugSink([this](const std::string& line) { _debug.push_back(line); });
    }
    void TearDown() override
    {
        setDebugSink(nullptr);
        // The factory holds its own reference to the world, so without this the world would live
        // on into the next test.
        EntityFactory::setWorld(nullptr);
    }

    // "True" with a capital is there to be read as false, and the two timer values are there to be
    // ignored.
    Ref<ComponentTemplate> statsTemplate()
    {
        Ref<ComponentTemplate> t = ComponentTemplate::Create(_stats);
        t->_setFieldValue("count", "12");
        t->_setFieldValue("speed", "0.5");
        t->_setFieldValue("label", "hero");
        t->_setFieldValue("visible", "True");
        t->_setFieldValue("solid", "true");
        t->_setFieldValue("_timer", "50");
        t->_setFieldValue("m_timer", "60");
        t->_setFieldValueObject("points", _points);
        return t;
    }
    // Holds three components, of which two can be made: "Stats" matches no registered name, so an
    // entity spawned from this has the stats component first and the scripted one second.
    Ref<EntityTemplate> entityTemplate(const std::string& name)
    {
        Ref<EntityTemplate> e = EntityTemplate::Create(name, "", "");
        e->addComponentTemplate(statsTemplate());
        Ref<ComponentTemplate> scripted =
            ComponentTemplate::Create(ComponentSchema::Create("scripted", ""));
        scripted->_setFieldValue("label", "x");
        e->addComponentTemplate(scripted);
        e->addComponentTemplate(ComponentTemplate::Create(ComponentSchema::Create("Stats", "")));
        return e;
    }

    Ref<ComponentSchema> _stats;
    Ref<VaskGroup> _points{new VaskGroup()};
    Ref<World> _world;
    std::vector<std::string> _debug;
};

} // namespace

TEST_F(EntityFactoryTest, FillsFieldsFromTheTemplateTexts)
{
    Ref<EntityComponent> c = EntityFactory::_createComponent(statsTemplate().get());
    auto* stats = dynamic_cast<StatsComponent*>(c.get());
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->count, 12);
    EXPECT_FLOAT_EQ(stats->speed, 0.5f);
    EXPECT_EQ(stats->label, "hero") << "class fields are found without regard to case";
    EXPECT_EQ(stats->visible, 0) << "only \"true\" is true";
    EXPECT_EQ(stats->solid, 1);
    EXPECT_EQ(stats->_timer, 5) << "own state is never filled";
    EXPECT_EQ(stats->m_timer, 6);
    EXPECT_EQ(stats->untouched, 7) << "not in the schema";
    // Compares the references, so a copy of the group would fail here.
    EXPECT_EQ(stats->points, _points) << "internal fields take the group itself";
    EXPECT_EQ(g_log, "before(0) after(12) ");
    EXPECT_EQ(_debug, std::vector<std::string>{
                          "No \"intializeFromTemplate\" method found for 'stats', falling back "
                          "to reflection"});
}

// Only "points" is set, so the other schema fields are filled from an empty text: `label` goes
// from "unset" to "" and `visible` from 9 to 0. They don't keep the class's start values.
TEST_F(EntityFactoryTest, MissingValuesSetNumbersToZero)
{
    Ref<ComponentTemplate> t = ComponentTemplate::Create(_stats);
    // A text can't become a group, so the field stays null and nothing is thrown.
    t->_setFieldValue("points", "a text where a group belongs");
    auto stats = cast<StatsComponent>(EntityFactory::_createComponent(t.get()));
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->count, 0);
    EXPECT_EQ(stats->label, "");
    EXPECT_EQ(stats->visible, 0);
    EXPECT_FALSE(stats->points);
}

TEST_F(EntityFactoryTest, AnInitializeMethodTakesOver)
{
    Ref<ComponentTemplate> t = ComponentTemplate::Create(ComponentSchema::Create("scripted", ""));
    t->_setFieldValue("label", "boss");
    // The schema must list "label", or an empty `label` below would prove nothing: the factory
    // would have had no field to fill.
    t->getSchema()->addField(field("label", "string"));
    auto c = cast<ScriptedComponent>(EntityFactory::_createComponent(t.get()));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->from, "boss!");
    EXPECT_EQ(c->label, "") << "no field is filled by the factory";
    // The line about falling back to reflection is written only when the method is not found.
    EXPECT_TRUE(_debug.empty());
}

TEST_F(EntityFactoryTest, UnknownComponentsAreLeftOut)
{
    Ref<ComponentTemplate> t = ComponentTemplate::Create(ComponentSchema::Create("Stats", ""));
    EXPECT_FALSE(EntityFactory::_createComponent(t.get()));
    EXPECT_EQ(_debug, std::vector<std::string>{"Component 'Stats' not found"});
    EXPECT_EQ(EntityFactory::_getTemplateTypeId(statsTemplate().get()),
              StatsComponent::staticClass());
    try {
        // A null template throws, whereas an unknown component gives null and a debug line.
        EntityFactory::_createComponent(nullptr);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot create component from invalid template");
    }
}

TEST_F(EntityFactoryTest, SpawnsTaggedGroupedEntitiesWithComponentsInOrder)
{
    Ref<SeeStatsSystem> system = make<SeeStatsSystem>();
    _world->getSystemManager()->addSystem(system);
    Entity* e = EntityFactory::spawnObject(entityTemplate("Bat").get(), "bat_1");
    ASSERT_TRUE(e);
    EXPECT_EQ(_world->getGroupManager()->getGroupOf(e), "bat_1");
    EXPECT_EQ(_world->getTagManager()->getEntity("bat_1"), e);
    ASSERT_EQ(e->getComponents()->getSize(), 2) << "the unknown 'Stats' is left out";
    EXPECT_TRUE(dynamic_cast<StatsComponent*>(e->getComponents()->get(0)));
    EXPECT_TRUE(dynamic_cast<ScriptedComponent*>(e->getComponents()->get(1)));
    // Spawning alone doesn't show an entity to the systems. It takes a refresh and then another
    // `execute`, so the same step is run before and after `refresh()`.
    _world->execute(16);
    EXPECT_EQ(system->getActives()->getSize(), 0) << "not refreshed";
    e->refresh();
    _world->execute(16);
    EXPECT_EQ(system->getActives()->getSize(), 1);

    Entity* unnamed = EntityFactory::spawnObject(entityTemplate("x").get(), "");
    EXPECT_EQ(_world->getGroupManager()->getGroupOf(unnamed), "");
    // An empty name is still set as the tag, so looking up "" finds this entity.
    EXPECT_EQ(_world->getTagManager()->getEntity(""), unnamed);
    EXPECT_FALSE(EntityFactory::spawnObject(nullptr, "x"));
}

TEST_F(EntityFactoryTest, SpawnsListsAndRefreshesWhenAsked)
{
    Ref<SeeStatsSystem> system = make<SeeStatsSystem>();
    _world->getSystemManager()->addSystem(system);
    // The boxed string is skipped without leaving a gap: A, B and C take slots 0 to 2, and slot 3
    // of the four stays null. Callers must therefore check for null and can't match results to the
    // list by index.
    std::vector<Ref<Object>> list = {entityTemplate("A"), box("not a template"),
                                     entityTemplate("B"), entityTemplate("C")};
    std::vector<Entity*> spawned = EntityFactory::spawnEntities(list, true);
    ASSERT_EQ(spawned.size(), 4u);
    // The tag comes from the template's name in lower case.
    EXPECT_EQ(spawned[0]->getTag(), "a");
    EXPECT_EQ(spawned[1]->getTag(), "b");
    EXPECT_EQ(spawned[2]->getTag(), "c");
    EXPECT_EQ(spawned[3], nullptr) << "skipped elements leave the last slots Null";
    _world->execute(16);
    // All three are active though the test never refreshed them; the `true` above did it.
    EXPECT_EQ(system->getActives()->getSize(), 3);

    // This overload takes typed templates. With `false` the entity exists but stays unseen by the
    // system, so the count remains 3.
    std::vector<Entity*> quiet =
        EntityFactory::spawnEntities(std::vector<Ref<EntityTemplate>>{entityTemplate("D")}, false);
    _world->execute(16);
    EXPECT_EQ(system->getActives()->getSize(), 3);
    EXPECT_FALSE(system->getActives()->contains(quiet[0]));
}

TEST_F(EntityFactoryTest, SpawningNeedsAWorld)
{
    // Undoes what SetUp did, leaving the factory without a world.
    EntityFactory::setWorld(nullptr);
    try {
        EntityFactory::spawnObject(entityTemplate("a").get(), "a");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(
            e.what(),
            "EntityFactory::spawnObject - No world set (use EntityFactory::setWorld first)");
    }
}

TEST_F(EntityFactoryTest, KeepsItsWorldAlive)
{
    World* world = _world.get();
    // From here the factory's reference is the one that keeps the world alive, and the raw pointer
    // serves for the comparison.
    _world = nullptr;
    EXPECT_EQ(EntityFactory::getWorld(), world);
    EXPECT_TRUE(EntityFactory::spawnObject(entityTemplate("a").get(), "a"));
}

// Past the bound a spawn is refused, said once for each template; the
// level's own lists are spawned whatever the count, and a deletion makes
// room again.
TEST_F(EntityFactoryTest, SpawnsPastTheBoundAreRefusedAndSaidOnceATemplate)
{
    // Fills the world directly, without the factory, so no refusal is logged on the way and the
    // count ends exactly at the bound.
    while (_world->countEntities() < EntityFactory::kMaxLiveEntities)
        _world->createEntity();
    Ref<EntityTemplate> bolt = entityTemplate("bolt");
    bolt->setSource("combat.vask", 12);
    EXPECT_EQ(EntityFactory::spawnObject(bolt.get(), ""), nullptr);
    EXPECT_EQ(EntityFactory::spawnObject(bolt.get(), ""), nullptr);
    // Another template gets a line of its own. It has no source set, so its name is followed at
    // once by the colon, with no file and line.
    EXPECT_EQ(EntityFactory::spawnObject(entityTemplate("shell").get(), ""), nullptr);
    // A refused spawn leaves no half-made entity behind.
    EXPECT_EQ(_world->countEntities(), EntityFactory::kMaxLiveEntities);
    std::vector<std::string> refused;
    for (const std::string& line : _debug)
        if (line.rfind("Refused to spawn", 0) == 0)
            refused.push_back(line);
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0], "Refused to spawn the template \"bolt\" (file combat.vask, line 12): the "
                          "world already holds 4096 live entities (the level's zones, the zone's "
                          "entities and what play spawned), the most it may hold; it is refused "
                          "so again, without a line, until the world holds 2048 or fewer");
    EXPECT_NE(refused[1].find("the template \"shell\":"), std::string::npos);

    std::vector<Entity*> listed = EntityFactory::spawnEntities(
        std::vector<Ref<EntityTemplate>>{entityTemplate("door")}, true);
    ASSERT_NE(listed[0], nullptr) << "what a level's file holds";
    // Two deletions are needed: the listed door took the count to 4097, so removing one would
    // leave it at 4096, where a spawn is still refused. With 4095 the bolt fits.
    _world->deleteEntity(listed[0]);
    _world->deleteEntity(_world->getEntity(1));
    _world->execute(16);
    EXPECT_NE(EntityFactory::spawnObject(bolt.get(), ""), nullptr);
}

// A storm keeps the world at the bound, its shots ending and new ones
// refused: said once while it lasts, though the world dips below the
// bound. Once the world has fallen back to half, a later storm in the same
// level is said again.
TEST_F(EntityFactoryTest, ALaterStormIsSaidAgain)
{
    Ref<EntityTemplate> bolt = entityTemplate("bolt");
    const auto refusals = [this] {
        return std::count_if(_debug.begin(), _debug.end(), [](const std::string& line) {
            return line.rfind("Refused to spawn the template \"bolt\"", 0) == 0;
        });
    };
    // Fills through the factory, so each spawn below the bound must succeed. A failed ASSERT_NE
    // returns from this lambda only, which also keeps the loop from running forever.
    const auto fill = [&] {
        while (_world->countEntities() < EntityFactory::kMaxLiveEntities)
            ASSERT_NE(EntityFactory::spawnObject(bolt.get(), ""), nullptr);
    };
    // Gathers the live entities first and deletes afterwards, so the bag isn't walked while it
    // changes. Slots are indexed by id and may be null.
    const auto dropTo = [&](int32_t count) {
        std::vector<Entity*> live;
        ObjectBag* active = _world->getEntityManager()->getActiveEntities();
        for (int id = 0; id < active->getSize(); ++id)
            if (auto* e = static_cast<Entity*>(active->get(id)))
                live.push_back(e);
        // Deletes from the front until `count` are left: with 4096 live and a count of 4091, i
        // runs from 0 to 4. Adding on the left avoids an unsigned subtraction that would wrap if
        // fewer than `count` were live.
        for (size_t i = 0; i + size_t(count) < live.size(); ++i)
            _world->deleteEntity(live[i]);
        // The deletions are counted after the world has run a step.
        _world->execute(16);
        ASSERT_EQ(_world->countEntities(), count);
    };
    fill();
    EXPECT_EQ(EntityFactory::spawnObject(bolt.get(), ""), nullptr);
    // Each dip goes to 4091, well above the half mark, so the ten further refusals add no line to
    // the first.
    for (int dip = 0; dip < 10; ++dip) { // shots ending, new ones spawned
        dropTo(EntityFactory::kMaxLiveEntities - 5);
        fill();
        EXPECT_EQ(EntityFactory::spawnObject(bolt.get(), ""), nullptr);
    }
    EXPECT_EQ(refusals(), 1) << "one storm";
    // Falls exactly to the mark, which already counts as the end of the storm.
    dropTo(EntityFactory::kStormOverAt);
    fill();
    EXPECT_EQ(EntityFactory::spawnObject(bolt.get(), ""), nullptr);
    EXPECT_EQ(refusals(), 2) << "a second storm, in the same world";
}
