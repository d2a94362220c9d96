// Entity world throughput: worlds of 10,000 and 100,000 entities with three
// component types and three per-frame systems, reporting the cost of one
// frame per entity, beside the same work on a plain vector of structs (the
// physical limit) and their ratio; and a world that creates 1,000, 10,000
// or 40,000 entities and deletes those of the frame before, every frame,
// beside a standing population of none or 100,000, reporting the cost of
// such a frame per entity; and the heap bytes an entity takes beyond its
// components.

#include "bench/BenchmarkMain.h"
#include "bench/Keeper.h"
#include "entities/EntityProcessingSystem.h"
#include "entities/Register.h"
#include "entities/World.h"
#include "platform/reflect/Registry.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <string>
#include <vector>

using namespace vt;

namespace {

class PositionComponent : public EntityComponent
{
    VT_CLASS(PositionComponent, EntityComponent)
public:
    float x = 0, y = 0;
};
class VelocityComponent : public EntityComponent
{
    VT_CLASS(VelocityComponent, EntityComponent)
public:
    float dx = 0.5f, dy = 0.25f;
};
class LifeComponent : public EntityComponent
{
    VT_CLASS(LifeComponent, EntityComponent)
public:
    float age = 0;
};

class MovementSystem : public EntityProcessingSystem
{
    VT_CLASS(MovementSystem, EntityProcessingSystem)
public:
    bool checkProcessing() override { return true; }
    void processEntity(Entity* e) override
    {
        auto* p = static_cast<PositionComponent*>(e->getComponent(_position));
        auto* v = static_cast<VelocityComponent*>(e->getComponent(_velocity));
        p->x += v->dx;
        p->y += v->dy;
    }
    ComponentType* _position = nullptr;
    ComponentType* _velocity = nullptr;
};

class WrapSystem : public EntityProcessingSystem
{
    VT_CLASS(WrapSystem, EntityProcessingSystem)
public:
    bool checkProcessing() override { return true; }
    void processEntity(Entity* e) override
    {
        auto* p = static_cast<PositionComponent*>(e->getComponent(_position));
        if (p->x > 220)
            p->x -= 220;
        if (p->y > 144)
            p->y -= 144;
    }
    ComponentType* _position = nullptr;
};

class AgeSystem : public EntityProcessingSystem
{
    VT_CLASS(AgeSystem, EntityProcessingSystem)
public:
    bool checkProcessing() override { return true; }
    void processEntity(Entity* e) override
    {
        static_cast<LifeComponent*>(e->getComponent(_life))->age += _world->getDelta();
    }
    ComponentType* _life = nullptr;
};

void registerBenchTypes()
{
    registerEntityTypes();
    registerClass<PositionComponent>("PositionComponent", "name=position");
    registerClass<VelocityComponent>("VelocityComponent", "name=velocity");
    registerClass<LifeComponent>("LifeComponent", "name=life");
    registerClass<MovementSystem>("MovementSystem",
                                  "component_types=\"PositionComponent, VelocityComponent\"")
        .field("_position", &MovementSystem::_position, "component_type=PositionComponent")
        .field("_velocity", &MovementSystem::_velocity, "component_type=VelocityComponent");
    registerClass<WrapSystem>("WrapSystem", "component_types=PositionComponent")
        .field("_position", &WrapSystem::_position, "component_type=PositionComponent");
    registerClass<AgeSystem>("AgeSystem", "component_types=LifeComponent")
        .field("_life", &AgeSystem::_life, "component_type=LifeComponent");
}

Ref<World> makeWorld()
{
    Ref<World> world = make<World>();
    SystemManager* systems = world->getSystemManager();
    systems->addSystem(make<MovementSystem>());
    systems->addSystem(make<WrapSystem>());
    systems->addSystem(make<AgeSystem>());
    systems->initializeAll();
    return world;
}

Entity* spawn(World* world)
{
    Entity* e = world->createEntity();
    e->addComponent(make<PositionComponent>())
        ->addComponent(make<VelocityComponent>())
        ->addComponent(make<LifeComponent>());
    e->refresh();
    return e;
}

void BM_Frame(benchmark::State& state)
{
    const int count = int(state.range(0));
    Ref<World> world = makeWorld();
    for (int i = 0; i < count; ++i)
        spawn(world.get());
    world->execute(16); // the systems take the entities
    for (auto _ : state)
        world->execute(16);
    state.counters["entities"] = count;
    state.counters["per_entity"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Frame)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

/// The frame's work with nothing but the data: the three systems' loops
/// over one vector of structs.
void BM_PlainLoop(benchmark::State& state)
{
    struct Plain
    {
        float x = 0, y = 0, dx = 0.5f, dy = 0.25f, age = 0;
    };
    const int count = int(state.range(0));
    std::vector<Plain> all(static_cast<size_t>(count));
    for (auto _ : state) {
        for (Plain& p : all) {
            p.x += p.dx;
            p.y += p.dy;
        }
        for (Plain& p : all) {
            if (p.x > 220)
                p.x -= 220;
            if (p.y > 144)
                p.y -= 144;
        }
        for (Plain& p : all)
            p.age += 16;
        benchmark::ClobberMemory();
    }
    state.counters["entities"] = count;
    state.counters["per_entity"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainLoop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_CreateAndDeletePerFrame(benchmark::State& state)
{
    const int churn = int(state.range(0));
    const int standing = int(state.range(1));
    Ref<World> world = makeWorld();
    for (int i = 0; i < standing; ++i)
        spawn(world.get());
    std::vector<Entity*> previous;
    std::vector<Entity*> current;
    world->execute(16);
    for (auto _ : state) {
        for (Entity* e : previous)
            world->deleteEntity(e);
        current.clear();
        for (int i = 0; i < churn; ++i)
            current.push_back(spawn(world.get()));
        world->execute(16);
        previous.swap(current);
    }
    state.counters["standing"] = standing;
    state.counters["per_entity"] = benchmark::Counter(
        churn, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CreateAndDeletePerFrame)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({40000, 0})
    ->Args({10000, 100000})
    ->Unit(benchmark::kMillisecond);

/// The heap in use, counting pooled blocks (entities, components) as they
/// are used rather than the chunks they are cut from.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    const internal::PoolUse blocks = internal::poolUse();
    return size_t(ptrdiff_t(info.uordblks + info.hblkhd - blocks.chunkBytes) +
                  blocks.blockBytesInUse);
}

/// The heap an entity takes beyond its three components in a world of
/// 100,000 that its systems took in: the entity, its lists and the
/// managers' and systems' entries for it, spare capacity included.
double bytesPerEntity()
{
    constexpr int kCount = 100000;
    {
        std::vector<Ref<EntityComponent>> alone;
        alone.reserve(kCount * 3);
        const size_t reserved = heapInUse();
        for (int i = 0; i < kCount; ++i) {
            alone.push_back(make<PositionComponent>());
            alone.push_back(make<VelocityComponent>());
            alone.push_back(make<LifeComponent>());
        }
        const double components = double(heapInUse() - reserved);
        alone.clear();
        const size_t before = heapInUse();
        Ref<World> world = makeWorld();
        for (int i = 0; i < kCount; ++i)
            spawn(world.get());
        world->execute(16);
        return (double(heapInUse() - before) - components) / kCount;
    }
}

} // namespace

int main(int argc, char** argv)
{
    registerBenchTypes();
    kxbench::initializeBenchmarks(argc, argv, "entities_bench");
    kxbench::Keeper keeper("per_entity");
    benchmark::RunSpecifiedBenchmarks(&keeper);
    benchmark::Shutdown();
    for (const char* n : {"10000", "100000"}) {
        const double a = keeper.get(std::string("BM_Frame/") + n);
        const double b = keeper.get(std::string("BM_PlainLoop/") + n);
        if (a > 0 && b > 0)
            std::printf("frame_vs_plain_loop.%s %.1f x goal: 4 or less\n", n, a / b);
    }
    std::printf("bytes_per_entity %.0f bytes goal: 128 or less\n", bytesPerEntity());
    return 0;
}
