// The game's whole registration checked for names that lead nowhere.

#include "entities/EntityComponent.h"
#include "entities/EntityProcessingSystem.h"
#include "framework/GameService.h"
#include "game/Register.h"
#include "game/RegistryCheck.h"
#include "platform/reflect/Registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace vt;

// Its metadata is given at registration in the last test, which checks this class by itself and
// never runs it.
class MisnamedSystem : public EntityProcessingSystem
{
    VT_CLASS(MisnamedSystem, EntityProcessingSystem)
public:
    void processEntity(Entity*) override {}
};

class MisnamedService : public GameService
{
    VT_CLASS(MisnamedService, GameService)
};

TEST(RegistrySelfCheck, TheGamesRegistrationNamesOnlyRealClasses)
{
    kestrix::registerGameTypes();
    // An empty result means no complaints; on failure the matcher prints the offending lines
    // themselves.
    EXPECT_THAT(kestrix::checkRegistry(), ::testing::IsEmpty());
}

TEST(RegistrySelfCheck, EveryScriptFunctionIsBuilt)
{
    kestrix::registerGameTypes();
    EXPECT_THAT(kestrix::unboundScriptFunctions(), ::testing::IsEmpty());
}

TEST(RegistrySelfCheck, NamesTheClassAndTheWordThatLeadNowhere)
{
    kestrix::registerGameTypes();
    // A well-formed key with an unregistered value, so the complaint must come from looking the
    // name up.
    registerClass<MisnamedSystem>("MisnamedSystem", "component_types=\"NoSuchComponent\"");
    registerClass<MisnamedService>("MisnamedService", "implements=\"update, rendr\"");
    // ElementsAre fixes both count and order: one line for each class, in the order passed. Of
    // "update, rendr" only the second word is reported, so the list is split and judged word by
    // word.
    EXPECT_THAT(
        kestrix::checkClasses({MisnamedSystem::staticClass(), MisnamedService::staticClass()}),
        ::testing::ElementsAre(
            "MisnamedSystem: component_types names no component class: NoSuchComponent",
            "MisnamedService: implements names neither update nor render: rendr"));
}

} // namespace
