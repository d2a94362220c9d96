/*
 * Tests how the kernel registers, orders, starts, stops, injects and finds services. Each logging
 * service writes its tag to a shared string, so call order can be compared as text, while list
 * order is read through a helper that prints one letter per service. The kernel keeps a general
 * list, highest priority first, and separate update and render lists, lowest first, and these must
 * stay sorted through every change. Adding a service injects and initialises it, but starting is a
 * separate step.
 */
#include "framework/GameKernel.h"
#include "framework/Register.h"
#include "platform/Exception.h"
#include "platform/reflect/Registry.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

std::string g_log;

class LoggingService : public GameService
{
    VT_CLASS(LoggingService, GameService)
public:
    // Derived classes set this in their constructors; tests may change it to tell two services of
    // one class apart.
    std::string tag = "?";
    void onInit() override { g_log += "init:" + tag + " "; }
    void onResume() override { g_log += "start:" + tag + " "; }
    void onSuspend() override { g_log += "stop:" + tag + " "; }
    // The frame time is cut to a whole number so the log holds "16" and not a long decimal.
    void update(float t) override { g_log += "u" + tag + "(" + std::to_string(int(t)) + ") "; }
    void render(float) override { g_log += "r" + tag + " "; }
};

class UpdatingP : public LoggingService
{
    VT_CLASS(UpdatingP, LoggingService)
public:
    UpdatingP() { tag = "P"; }
};
class PlainQ : public LoggingService
{
    VT_CLASS(PlainQ, LoggingService)
public:
    PlainQ() { tag = "Q"; }
};
class UpdatingR : public LoggingService
{
    VT_CLASS(UpdatingR, LoggingService)
public:
    UpdatingR() { tag = "R"; }
};
class WrongCase : public LoggingService
{
    VT_CLASS(WrongCase, LoggingService)
public:
    WrongCase() { tag = "W"; }
};

class Consumer : public GameService
{
    VT_CLASS(Consumer, GameService)
public:
    Ref<UpdatingP> _p;
    Ref<UpdatingR> _r;
    Ref<PlainQ> _q1;
    Ref<PlainQ> _q2;
    int injectedAtInit = 0;
    // Adds 1 for _p and 2 for _r, so one number tells which fields were already filled when onInit
    // ran.
    void onInit() override { injectedAtInit = (_p ? 1 : 0) + (_r ? 2 : 0); }
};

/// Neither constructor records anything: the kernel records the fields of the
/// whole class chain when the service is added.
class DerivedConsumer : public Consumer
{
    VT_CLASS(DerivedConsumer, Consumer)
public:
    Ref<KernelInformationService> _info;
};

void registerKernelTestTypes()
{
    registerFrameworkTypes();
    registerClass<LoggingService>("LoggingService");
    registerClass<UpdatingP>("UpdatingP", "implements=\"update, render\"");
    registerClass<PlainQ>("PlainQ");
    registerClass<UpdatingR>("UpdatingR", "implements=update");
    // The capital U is deliberate: names in "implements" are matched by case, so this class must
    // not count as updating.
    registerClass<WrongCase>("WrongCase", "implements=Update");
    // Both "1" and "true" mark a field as injectable. _q1 and _q2 share one class to show which of
    // the two is filled.
    registerClass<Consumer>("Consumer")
        .field("_p", &Consumer::_p, "injectable=1")
        .field("_r", &Consumer::_r, "injectable=1")
        .field("_q1", &Consumer::_q1, "injectable=1")
        .field("_q2", &Consumer::_q2, "injectable=true");
    registerClass<DerivedConsumer>("DerivedConsumer")
        .field("_info", &DerivedConsumer::_info, "injectable=1");
}

// Writes a list as one letter per service. Anything that is not a LoggingService becomes "K",
// which in these lists is the kernel's own information service.
std::string order(GameServiceCollection* c)
{
    std::string s;
    for (int i = 0; i < c->getSize(); ++i) {
        auto* l = dynamic_cast<LoggingService*>(c->get(i));
        s += l ? l->tag : std::string("K");
    }
    return s;
}

class Kernel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerKernelTestTypes();
        g_log.clear();
    }
    // Member initialisers run before SetUp, so these objects exist before their classes are
    // registered. Adding them has to wait until the test body, when the registry knows what they
    // implement.
    Ref<GameKernel> kernel{new GameKernel()};
    Ref<UpdatingP> p{new UpdatingP()};
    Ref<PlainQ> q{new PlainQ()};
    Ref<UpdatingR> r{new UpdatingR()};
    void addPQR()
    {
        kernel->addService(nullptr, p);
        kernel->addService(nullptr, q);
        kernel->addService(nullptr, r);
    }
};

} // namespace

TEST_F(Kernel, NewKernelHoldsItsInformationServiceWithIdOne)
{
    ASSERT_EQ(kernel->getServices()->getSize(), 1);
    auto* info = kernel->getService<KernelInformationService>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getId(), 1);
    EXPECT_EQ(info->getPriority(), 0);
    EXPECT_EQ(info->getKernel(), kernel.get());
    EXPECT_EQ(info->getServices(), kernel->getServices());
    kernel->addService(nullptr, p);
    // The information service already took ID 1, so the first service added gets 2.
    EXPECT_EQ(p->getId(), 2);
    EXPECT_EQ(g_log, "init:P ");
    EXPECT_FALSE(p->isRunning()) << "registration does not start";
}

TEST_F(Kernel, ListOrders)
{
    addPQR();
    EXPECT_EQ(order(kernel->_updateServices.get()), "PR");
    EXPECT_EQ(order(kernel->_renderServices.get()), "P");
    // P, Q and R share the default priority and keep the order in which they were added; K has
    // priority 0 and comes last.
    EXPECT_EQ(order(kernel->getServices()), "PQRK");
    Ref<WrongCase> w(new WrongCase());
    kernel->addService(nullptr, w);
    EXPECT_FALSE(GameKernel::serviceImplements(w.get(), "update"));
    EXPECT_TRUE(GameKernel::serviceImplements(p.get(), "render"));
    EXPECT_FALSE(GameKernel::serviceImplements(nullptr, "update"));
}

TEST_F(Kernel, GeneralPriorityOrdersStartAndStop)
{
    // Priorities are preset before the services are added, so the first insertion already uses
    // them. P keeps its default and lands between 200 and 100.
    q->presetPriority(200);
    r->presetPriority(100);
    addPQR();
    EXPECT_EQ(order(kernel->getServices()), "QPRK");
    kernel->start();
    kernel->stop();
    // Initialisation follows the order of adding, while start and stop both follow the sorted
    // list; stopping does not run in reverse.
    EXPECT_EQ(g_log, "init:P init:Q init:R start:Q start:P start:R stop:Q stop:P stop:R ");
}

TEST_F(Kernel, UpdateAndRenderListsStayAscendingAfterEveryChange)
{
    Ref<UpdatingR> r2(new UpdatingR());
    r2->tag = "S";
    p->presetUpdatePriority(10);
    r->presetUpdatePriority(50);
    r2->presetUpdatePriority(200);
    kernel->addService(nullptr, p);
    kernel->addService(nullptr, r);
    // Under another class, so the lookup keeps r.
    kernel->addService(PlainQ::staticClass(), r2);
    // Ascending by update priority: P 10, R 50, S 200.
    EXPECT_EQ(order(kernel->_updateServices.get()), "PRS");
    kernel->start();
    // A removal re-sorts the list; it must stay lowest first.
    EXPECT_TRUE(kernel->stopService(UpdatingR::staticClass()));
    EXPECT_EQ(order(kernel->_updateServices.get()), "PS");
    EXPECT_TRUE(kernel->startService(UpdatingR::staticClass()));
    EXPECT_EQ(order(kernel->_updateServices.get()), "PRS");
    // So must a priority change.
    p->_setUpdatePriority(100);
    // P moved from 10 to 100 and now sits between R at 50 and S at 200.
    EXPECT_EQ(order(kernel->_updateServices.get()), "RPS");
    // Setting the general priority also changes the place in the update list: S at 1 now comes
    // before R at 50 and P at 100.
    r2->_setPriority(1);
    EXPECT_EQ(order(kernel->_updateServices.get()), "SRP");
    EXPECT_EQ(order(kernel->getServices()), "PRSK") << "service list stays highest first";
}

TEST_F(Kernel, UpdateAndRenderPassTheFrameTime)
{
    addPQR();
    g_log.clear();
    // The kernel was never started, yet the services are called, because adding a service is
    // enough to list it for update and render.
    kernel->update(16.0f);
    kernel->render(16.0f);
    EXPECT_EQ(g_log, "uP(16) uR(16) rP ");
}

TEST_F(Kernel, StartAndStopSingleServices)
{
    addPQR();
    EXPECT_FALSE(kernel->stopService(PlainQ::staticClass())) << "not running";
    kernel->start();
    EXPECT_FALSE(kernel->startService(PlainQ::staticClass())) << "already running";
    // Stopping a service takes it out of the update and render lists but not out of the kernel, so
    // it can be started again by class.
    EXPECT_TRUE(kernel->stopService(UpdatingP::staticClass()));
    EXPECT_FALSE(p->isRunning());
    EXPECT_EQ(order(kernel->_updateServices.get()), "R");
    EXPECT_EQ(order(kernel->_renderServices.get()), "");
    EXPECT_TRUE(kernel->startService(UpdatingP::staticClass()));
    EXPECT_EQ(order(kernel->_renderServices.get()), "P");
    EXPECT_FALSE(kernel->startService(Consumer::staticClass())) << "no such service";
    EXPECT_FALSE(kernel->startService(nullptr));
}

TEST_F(Kernel, NeverStartedServiceIsNotListedTwice)
{
    addPQR();
    // Adding has already listed P, so its first start must not insert it a second time.
    EXPECT_TRUE(kernel->startService(UpdatingP::staticClass()));
    EXPECT_EQ(order(kernel->_updateServices.get()), "PR");
}

TEST_F(Kernel, RemoveService)
{
    addPQR();
    // Removal clears the service from every list and from lookup by class; a second attempt finds
    // nothing and returns false.
    EXPECT_TRUE(kernel->removeService(UpdatingP::staticClass()));
    EXPECT_EQ(kernel->getService(UpdatingP::staticClass()), nullptr);
    EXPECT_EQ(order(kernel->getServices()), "QRK");
    EXPECT_EQ(order(kernel->_updateServices.get()), "R");
    EXPECT_FALSE(kernel->removeService(UpdatingP::staticClass()));
    EXPECT_FALSE(kernel->removeService(nullptr));
    EXPECT_FALSE(kernel->addService(nullptr, nullptr));
}

TEST_F(Kernel, LookupsByClassAndName)
{
    addPQR();
    EXPECT_TRUE(kernel->hasServiceType(PlainQ::staticClass()));
    EXPECT_EQ(kernel->getService(nullptr), nullptr);
    EXPECT_EQ(kernel->getServiceByName("plainq"), q.get());
    // A known class without a service gives null; only a name that is not a registered class
    // throws.
    EXPECT_EQ(kernel->getServiceByName("Consumer"), nullptr);
    try {
        (void)kernel->getServiceByName("NoSuchThing");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Could not get service for type 'NoSuchThing' - type not defined");
    }
}

TEST_F(Kernel, InjectionOfEarlierServicesOnly)
{
    kernel->addService(nullptr, p);
    kernel->addService(nullptr, q);
    Ref<Consumer> c(new Consumer());
    EXPECT_FALSE(c->hasDependencies()) << "recorded when added, not when constructed";
    kernel->addService(nullptr, c);
    // All four marked fields are recorded, including _r, whose service has not been added yet.
    EXPECT_EQ(c->getDependencies()->getSize(), 4);
    kernel->addService(nullptr, r);
    EXPECT_EQ(c->_p, p);
    EXPECT_EQ(c->_r, nullptr) << "registered later: injected as Null";
    // The value 1 means that _p was set and _r was not when onInit ran.
    EXPECT_EQ(c->injectedAtInit, 1) << "injection comes before onInit";
    // Two fields of the same class: only the one registered last is filled.
    EXPECT_EQ(c->_q1, nullptr);
    EXPECT_EQ(c->_q2, q);
}

TEST_F(Kernel, InjectionCoversEveryClassOfTheChainBaseFirst)
{
    kernel->addService(nullptr, p);
    Ref<DerivedConsumer> c(new DerivedConsumer());
    kernel->addService(nullptr, c);
    EXPECT_EQ(c->_p, p);
    EXPECT_EQ(c->_info.get(), kernel->getService(KernelInformationService::staticClass()));
    ObjectBag* deps = c->getDependencies();
    // Four fields from Consumer plus _info. The kernel collects from the base class down, the
    // reverse of a direct addInjectableFields call on the finished object.
    ASSERT_EQ(deps->getSize(), 5);
    EXPECT_EQ(deps->get(0), UpdatingP::staticClass()) << "the base class's fields come first";
    EXPECT_EQ(deps->get(4), KernelInformationService::staticClass());
    // Registering the service under a second class records nothing twice.
    kernel->addService(LoggingService::staticClass(), c);
    EXPECT_EQ(c->getDependencies()->getSize(), 5);
}

TEST_F(Kernel, DestroyedKernelLeavesNoHook)
{
    {
        Ref<GameKernel> other(new GameKernel());
        // Gives the short-lived kernel a service of its own; the fixture still holds q, so the
        // service outlives that kernel.
        other->addService(nullptr, q);
    }
    kernel->addService(nullptr, p);
    p->_setPriority(5); // would reach the destroyed kernel if its hook stayed
    EXPECT_EQ(order(kernel->getServices()), "PK");
}
