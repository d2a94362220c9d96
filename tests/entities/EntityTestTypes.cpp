/*
 * Backs the entity tests with a shared event log, the reflection data of the test classes and the
 * fixture's setup. Components and systems write to one process-wide log, which the tests read as a
 * single line of text. Before each test the fixture registers the classes, clears the log and
 * directs debug output into itself; afterwards it gives that up. Entities are built from class
 * records, so a test can name their components as a plain list.
 */
#include "EntityTestTypes.h"

#include "entities/ComponentTypeManager.h"
#include "entities/Register.h"
#include "platform/System.h"
#include "platform/reflect/Registry.h"

namespace vt::test {

std::vector<std::string>& eventLog()
{
    // Built on the first call and kept until the process ends, so entries carry over into the next
    // test unless they are cleared.
    static std::vector<std::string> log;
    return log;
}

std::string logText()
{
    std::string text;
    for (const auto& line : eventLog())
        text += (text.empty() ? "" : " ") + line;
    return text;
}

std::string nameOf(const Entity* entity)
{
    return entity ? "e" + std::to_string(entity->getId()) : "null";
}

// Runs again for each test, so registering a class repeatedly must leave the same result. Bases
// come before the classes derived from them.
void registerEntityTestTypes()
{
    registerEntityTypes();
    registerClass<PositionComponent>("PositionComponent", "name=position")
        .field("x", &PositionComponent::x)
        .field("y", &PositionComponent::y);
    registerClass<VelocityComponent>("VelocityComponent", "name=velocity");
    // The quotes are not part of the name; tests look it up as plain health.
    registerClass<HealthComponent>("HealthComponent", "name=\"health\"");
    registerClass<RenderBodyComponent>("RenderBodyComponent", "name=render_body");
    registerClass<FastPositionComponent>("FastPositionComponent", "name=fast_position");

    registerClass<Recording<EntityProcessingSystem>>("RecordingEntityProcessingSystem");
    registerClass<Recording<IntervalEntityProcessingSystem>>(
        "RecordingIntervalEntityProcessingSystem");
    registerClass<Recording<DelayedEntityProcessingSystem>>(
        "RecordingDelayedEntityProcessingSystem");
    registerClass<Recording<InitializerEntityProcessingSystem>>(
        "RecordingInitializerEntityProcessingSystem");
    registerClass<Recording<SweeperEntityProcessingSystem>>(
        "RecordingSweeperEntityProcessingSystem");
    registerClass<FrameSystem>("FrameSystem");
    // Class names in this metadata match in any case, and the blank before the comma is dropped,
    // so both classes resolve.
    registerClass<MoverSystem>("MoverSystem",
                               "component_types=\"positioncomponent , VelocityComponent\"")
        .field("_positionLookup", &MoverSystem::_positionLookup, "component_type=PositionComponent")
        .field("_velocityLookup", &MoverSystem::_velocityLookup, "component_type=velocitycomponent")
        .field("_untouched", &MoverSystem::_untouched);
    registerClass<HealthSystem>("HealthSystem", "component_types=HealthComponent");
    registerClass<LookupBaseSystem>("LookupBaseSystem", "component_types=HealthComponent")
        .field("_baseLookup", &LookupBaseSystem::_baseLookup, "component_type=HealthComponent");
    registerClass<DerivedLookupSystem>("DerivedLookupSystem", "component_types=HealthComponent")
        .field("_ownLookup", &DerivedLookupSystem::_ownLookup,
               "component_type=RenderBodyComponent");
    registerClass<NoMetadataSystem>("NoMetadataSystem");
    registerClass<TrailingCommaSystem>("TrailingCommaSystem",
                                       "component_types=\"PositionComponent,\"");
    registerClass<BadLookupSystem>("BadLookupSystem", "component_types=PositionComponent")
        .field("_missing", &BadLookupSystem::_missing, "component_type=NoSuchComponent");
    registerClass<ManualSystem>("ManualSystem");
    registerClass<TickSystem>("TickSystem", "component_types=PositionComponent");
    registerClass<DelaySystem>("DelaySystem", "component_types=PositionComponent");
    registerClass<InitSystem>("InitSystem",
                              "component_types=\"PositionComponent, HealthComponent\"");
    registerClass<SweepSystem>("SweepSystem", "component_types=HealthComponent");
}

void EntityTest::SetUp()
{
    registerEntityTestTypes();
    eventLog().clear();
    setDebugSink([this](const std::string& line) { debugLines.push_back(line); });
}

void EntityTest::TearDown()
{
    // The sink holds a pointer to this fixture, which is destroyed after TearDown. Left in place,
    // it would write later debug lines into a vector that no longer exists.
    setDebugSink({});
}

// Components are attached in list order, which is also the order of their onDelete calls on
// removal. The entity is not refreshed, so systems do not take it until the caller does that.
Entity* EntityTest::makeEntity(std::initializer_list<const Class*> components)
{
    Entity* entity = world->createEntity();
    for (const Class* cls : components)
        entity->addComponent(cast<EntityComponent>(cls->create()));
    return entity;
}

// The same class gives the same object each time, so tests can compare types by pointer.
ComponentType* typeOf(const Class* cls)
{
    return ComponentTypeManager::getTypeFor(cls);
}

} // namespace vt::test
