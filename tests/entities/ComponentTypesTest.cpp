/*
 * Checks how component and system classes get their numbers, which are ids and single-bit masks
 * handed out in order of first request and limited to 63 classes for each kind, and how a
 * component type is found by class, class name or name metadata. Tests that need exact numbers,
 * fill a registry or spoil the name map run in a child process; the others compare relations that
 * hold whatever was requested before them.
 */
#include "support/Failure.h"
#include "entities/ComponentTypeManager.h"
#include "entities/SystemBitManager.h"
#include "platform/Exception.h"
#include "platform/reflect/Registry.h"

#include "EntityTestTypes.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

using namespace vt;
using namespace vt::test;

namespace {

using ComponentTypes = EntityTest;

// Each N is a class of its own, which lets an index sequence produce as many as are needed to fill
// the registry.
template <size_t N>
class Numbered : public Object
{
    VT_CLASS(Numbered, Object)
};
template <size_t N>
class NumberedSystem : public FrameSystem
{
    VT_CLASS(NumberedSystem, FrameSystem)
};

template <size_t... I>
std::vector<const Class*> registerNumbered(std::index_sequence<I...>)
{
    return {registerClass<Numbered<I>>("Numbered" + std::to_string(I)).get()...};
}
template <size_t... I>
std::vector<const Class*> registerNumberedSystems(std::index_sequence<I...>)
{
    return {registerClass<NumberedSystem<I>>("NumberedSystem" + std::to_string(I),
                                             "component_types=HealthComponent")
                .get()...};
}

// Registered only inside the child process of the last test. In the main process it would stop the
// name map from being completed for the other tests.
class NamelessComponent : public EntityComponent
{
    VT_CLASS(NamelessComponent, EntityComponent)
};
class LateComponent : public EntityComponent
{
    VT_CLASS(LateComponent, EntityComponent)
};

// The registries are process-wide and never emptied, so what the first
// requests of a process get is checked in a new run of this test binary.
// The body returns the number of failed checks, reported on standard error.
struct FreshChecks
{
    int failed = 0;
    // Counts failures itself because gtest assertions failing in the child would not be reported
    // by the parent, which sees the exit status.
    void operator()(bool ok, const std::string& what)
    {
        if (!ok) {
            std::fprintf(stderr, "failed: %s\n", what.c_str());
            ++failed;
        }
    }
};

template <class Body>
void runInFreshProcess(Body body)
{
    // The "threadsafe" style starts the binary again instead of just forking. A forked child would
    // inherit the ids and bits that earlier tests had already used up.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FreshChecks check;
            body(check);
            std::fflush(stderr);
            std::_Exit(check.failed);
        },
        ::testing::ExitedWithCode(0), "");
}

using kxtest::failureOf;

TEST_F(ComponentTypes, IdsAndBitsFollowTheOrderOfFirstRequest)
{
    runInFreshProcess([](FreshChecks& check) {
        ComponentType* health = typeOf<HealthComponent>();
        ComponentType* position = typeOf<PositionComponent>();
        check(health->getId() == 0 && health->getBit() == 1, "first type: id 0, bit 1");
        check(position->getId() == 1 && position->getBit() == 2, "second type: id 1, bit 2");
        // With the two types above these make 63. types[i] has id i + 2, so types[28] has id 30
        // and types[60] has id 62.
        auto classes = registerNumbered(std::make_index_sequence<61>());
        std::vector<ComponentType*> types;
        // The id is given out by this request, not by registering the class, so the loop's order
        // decides the numbers.
        for (const Class* cls : classes)
            types.push_back(ComponentTypeManager::getTypeFor(cls));
        check(types[28]->getId() == 30 && types[28]->getBit() == int64_t(1) << 30,
              "31st type: id 30, bit 1 shl 30");
        // Bit 62 is the highest one a signed 64-bit integer has below its sign bit, which is why a
        // 64th type gets none.
        check(types[60]->getId() == 62 && types[60]->getBit() == int64_t(1) << 62,
              "63rd type: id 62, bit 1 shl 62");
        check(failureOf([] { typeOf<VelocityComponent>(); }) == "Too many component types",
              "64th type is refused");
        check(ComponentTypeManager::getTypeFor(classes[5]) == types[5], "same class, same type");
    });
}

TEST_F(ComponentTypes, SystemBitsFollowTheOrderOfFirstRequestInAnyWorld)
{
    runInFreshProcess([](FreshChecks& check) {
        Ref<World> first = make<World>();
        Ref<World> second = make<World>();
        // The second world asks first and gets bit 1, which shows that bits belong to the class
        // across all worlds and do not start again in each.
        auto* health =
            static_cast<HealthSystem*>(second->getSystemManager()->addSystem(make<HealthSystem>()));
        auto* mover =
            static_cast<MoverSystem*>(first->getSystemManager()->addSystem(make<MoverSystem>()));
        check(health->getSystemBit() == 1, "first system class: bit 1");
        check(mover->getSystemBit() == 2, "second system class: bit 2");
        check(SystemBitManager::getBitFor(HealthSystem::staticClass()) == 1, "asked again: bit 1");
        // 61 classes join the two systems above, so classes[60] is the 63rd and gets bit 62.
        auto classes = registerNumberedSystems(std::make_index_sequence<61>());
        for (const Class* cls : classes)
            SystemBitManager::getBitFor(cls);
        check(SystemBitManager::getBitFor(classes[60]) == int64_t(1) << 62,
              "63rd system class: bit 1 shl 62");
        check(failureOf([] { SystemBitManager::getBitFor(TickSystem::staticClass()); }) ==
                  "Too many system classes",
              "64th system class is refused");
    });
}

TEST_F(ComponentTypes, OneTypePerClassFoundByClassNameInAnyCase)
{
    ComponentType* type = typeOf<PositionComponent>();
    EXPECT_EQ(ComponentTypeManager::getTypeForName("PositionComponent"), type);
    EXPECT_EQ(ComponentTypeManager::getTypeForName("positionCOMPONENT"), type);
    EXPECT_EQ(ComponentTypeManager::getBit(PositionComponent::staticClass()), type->getBit());
    EXPECT_EQ(ComponentTypeManager::getId(PositionComponent::staticClass()), type->getId());
    EXPECT_NE(typeOf<VelocityComponent>(), type);
    // This holds whichever ids earlier tests have taken, so it needs no fresh process.
    EXPECT_EQ(type->getBit(), int64_t(1) << type->getId());
}

TEST_F(ComponentTypes, NameMetadataIsMatchedExactlyAmongDirectSubclasses)
{
    EXPECT_EQ(ComponentTypeManager::getTypeForMetaName("render_body"),
              typeOf<RenderBodyComponent>());
    EXPECT_EQ(ComponentTypeManager::_getTypeForMeta("health"), HealthComponent::staticClass());
    // A subclass of a component class is not in the map, whatever its metadata.
    EXPECT_EQ(ComponentTypeManager::_getTypeForMeta("fast_position"), nullptr);
    // Metadata names are compared with their case, unlike class names. A miss throws and also
    // leaves a debug line naming what was asked for.
    EXPECT_EQ(failureOf([] { ComponentTypeManager::getTypeForMetaName("Render_Body"); }),
              "Cannot get ComponentType for Null TTypeId");
    ASSERT_FALSE(debugLines.empty());
    EXPECT_EQ(debugLines.back(), "Could not find TTypeId for Render_Body");
}

TEST_F(ComponentTypes, LookupsThatFindNoClassFail)
{
    // A null class, an unknown name and an empty name end in the same message, since a name that
    // finds nothing is treated as a null class.
    for (auto fn : std::vector<std::function<void()>>{
             [] { ComponentTypeManager::getTypeFor(nullptr); },
             [] { ComponentTypeManager::getTypeForName("NoSuchComponent"); },
             [] { ComponentTypeManager::getTypeForName(""); },
         })
        EXPECT_EQ(failureOf(fn), "Cannot get ComponentType for Null TTypeId");
    // A class that is no system is refused before it can use up one of the 63 bits, and null is
    // refused with the same message.
    EXPECT_EQ(failureOf([] { SystemBitManager::getBitFor(PositionComponent::staticClass()); }),
              "Must extend EntitySystem");
    EXPECT_EQ(failureOf([] { SystemBitManager::getBitFor(nullptr); }), "Must extend EntitySystem");
    EXPECT_EQ(SystemBitManager::getEntitySystemTypeId(), EntitySystem::staticClass());
}

TEST_F(ComponentTypes, ComponentClassWithoutNameMetadataStopsTheNameMap)
{
    runInFreshProcess([](FreshChecks& check) {
        // The order matters. The first metadata lookup builds the map, so both classes must be
        // registered before it, and the nameless one must come before LateComponent for the build
        // to stop short of that class.
        registerClass<NamelessComponent>("NamelessComponent");
        registerClass<LateComponent>("LateComponent", "name=late");
        // The name asked for is a good one; the lookup fails because building the map comes first
        // and throws.
        check(failureOf([] { ComponentTypeManager::_getTypeForMeta("position"); }) ==
                  "Type NamelessComponent is missing \"name\" metadata",
              "the build fails at the nameless class");
        // The map stays as far as it got and is not built again.
        check(ComponentTypeManager::_getTypeForMeta("position") == PositionComponent::staticClass(),
              "classes before it are found");
        check(ComponentTypeManager::_getTypeForMeta("late") == nullptr, "classes after it are not");
    });
}

} // namespace
