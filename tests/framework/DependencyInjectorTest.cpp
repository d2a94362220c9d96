/*
 * Exercises the injector's static functions on plain objects, with no kernel involved. Fields
 * marked injectable in the reflection registry are recorded per object as dependencies, and a
 * later inject call fills the matching field by service class. The types must therefore be
 * registered before fields are collected, and forget drops an object's record at the end.
 */
#include "framework/DependencyInjector.h"
#include "framework/Register.h"
#include "framework/GameKernel.h"
#include "platform/reflect/Registry.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

class ServiceA : public GameService
{
    VT_CLASS(ServiceA, GameService)
};
class ServiceB : public GameService
{
    VT_CLASS(ServiceB, GameService)
};

class BaseScreen : public Object
{
    VT_CLASS(BaseScreen, Object)
public:
    Ref<ServiceA> _baseA;
    Ref<ServiceB> _b;
};

// Adds a second ServiceA field below the inherited one, so that one class is wanted twice along
// the chain.
class TitleLike : public BaseScreen
{
    VT_CLASS(TitleLike, BaseScreen)
public:
    Ref<ServiceA> _ownA;
    Ref<ServiceB> _notInjectable;
};

// Runs before each test, so the same names are registered repeatedly. The "injectable=1" text is
// what makes addInjectableFields pick a field.
void registerInjectorTestTypes()
{
    registerFrameworkTypes();
    registerClass<ServiceA>("ServiceA");
    registerClass<ServiceB>("ServiceB");
    registerClass<BaseScreen>("BaseScreen")
        .field("_baseA", &BaseScreen::_baseA, "injectable=1")
        .field("_b", &BaseScreen::_b, "injectable=1");
    // _notInjectable is registered without the mark: it can still be found by name, but it is not
    // collected automatically.
    registerClass<TitleLike>("TitleLike")
        .field("_ownA", &TitleLike::_ownA, "injectable=1")
        .field("_notInjectable", &TitleLike::_notInjectable);
}

class Injector : public ::testing::Test
{
protected:
    void SetUp() override { registerInjectorTestTypes(); }
};

} // namespace

TEST_F(Injector, InheritedFieldsCountAndTheSuperClassFieldWins)
{
    Ref<TitleLike> screen(new TitleLike());
    DependencyInjector::addInjectableFields(screen.get());
    EXPECT_TRUE(DependencyInjector::hasDependencies(screen.get()));
    // Own fields first, then the super class's.
    ObjectBag* deps = DependencyInjector::getDependencies(screen.get());
    // One own field plus two inherited ones; the unmarked field does not count.
    ASSERT_EQ(deps->getSize(), 3);
    EXPECT_EQ(deps->get(0), ServiceA::staticClass());
    EXPECT_EQ(deps->get(1), ServiceA::staticClass());
    EXPECT_EQ(deps->get(2), ServiceB::staticClass());

    Ref<ServiceA> a(new ServiceA());
    Ref<ServiceB> b(new ServiceB());
    // Both _ownA and _baseA want this class. Only the one recorded last, the inherited _baseA, is
    // filled, and _ownA stays null.
    DependencyInjector::inject(screen.get(), ServiceA::staticClass(), a);
    EXPECT_EQ(screen->_baseA, a);
    EXPECT_EQ(screen->_ownA, nullptr);
    // A null entry in the list is accepted, and the services after it are still injected.
    DependencyInjector::injectAll(screen.get(), {nullptr, b});
    EXPECT_EQ(screen->_b, b);
    EXPECT_EQ(screen->_notInjectable, nullptr);
    EXPECT_EQ(DependencyInjector::_fetchObject(screen.get())->_injected, 1);

    // Collecting again does not look for existing records, so the 3 dependencies become 6.
    DependencyInjector::addInjectableFields(screen.get());
    EXPECT_EQ(DependencyInjector::getDependencies(screen.get())->getSize(), 6) << "appended again";
    DependencyInjector::forget(screen.get());
    EXPECT_FALSE(DependencyInjector::hasDependencies(screen.get()));
}

TEST_F(Injector, DependsOnFindsFieldsWithoutRegardToCase)
{
    Ref<TitleLike> screen(new TitleLike());
    // Naming a field explicitly works without the injectable mark, and the upper-case spelling
    // still finds _notInjectable.
    DependencyInjector::dependsOn(screen.get(), ServiceB::staticClass(), "_NOTINJECTABLE");
    EXPECT_TRUE(DependencyInjector::hasDependency(screen.get(), ServiceB::staticClass()));
    EXPECT_FALSE(DependencyInjector::hasDependency(screen.get(), ServiceA::staticClass()));
    Ref<ServiceB> b(new ServiceB());
    DependencyInjector::inject(screen.get(), ServiceB::staticClass(), b);
    EXPECT_EQ(screen->_notInjectable, b);
    DependencyInjector::forget(screen.get());
}
