// The cost of one frame of the player's two systems on a tile map, among
// 10, 100 and 1,000 collidable entities, which an update scans for what is
// under the feet. The player runs back and forth in the air above them.

#include "bench/BenchmarkMain.h"
#include "components/CollidableBodyComponent.h"
#include "components/PlayerComponent.h"
#include "components/RenderBodyComponent.h"
#include "entities/Entity.h"
#include "entities/World.h"
#include "framework/GameKernel.h"
#include "game/Register.h"
#include "game/systems/PlayerInputSystem.h"
#include "game/systems/PlayerMovementSystem.h"
#include "platform/media/Input.h"
#include "scripting/GameEntityService.h"
#include "scripting/MapHelperService.h"

#include <benchmark/benchmark.h>

using namespace vt;
using namespace kestrix;

namespace {

void playerFrame(benchmark::State& state)
{
    registerGameTypes();
    Ref<GameKernel> kernel(new GameKernel());
    Ref<MapHelperService> maps(new MapHelperService());
    Ref<GameEntityService> entities(new GameEntityService());
    kernel->addService(nullptr, maps);
    kernel->addService(nullptr, entities);
    Ref<TileMap> map = TileMap::Create(256, 16, 3);
    for (int x = 0; x < 256; ++x)
        map->setTile(0, x, 10, 2);
    Ref<TileSet> tiles = TileSet::Create();
    tiles->addTile(Tile::Create(0, 0, 0, 0, 1.0f));
    tiles->addTile(Tile::Create(1, 1, 1, 1, 1.0f));
    tiles->_updateInternals();
    maps->setup(map, tiles);
    entities->addSystem(make<PlayerInputSystem>());
    entities->addSystem(make<PlayerMovementSystem>());
    entities->initializeSystems();

    Entity* player = entities->createEntity();
    Ref<RenderBodyComponent> body(new RenderBodyComponent());
    body->x_pos = 64;
    body->y_pos = 144;
    player->addComponent(body);
    player->addComponent(Ref<PlayerComponent>(new PlayerComponent()));
    player->refresh();
    for (int64_t i = 0; i < state.range(0); ++i) {
        Entity* e = entities->createEntity();
        Ref<CollidableBodyComponent> box(new CollidableBodyComponent());
        box->x_pos = float(32 + (i * 37) % 3900);
        box->y_pos = 144;
        box->width = 16;
        box->height = 16;
        e->addComponent(box);
        e->refresh();
    }
    entities->update(16);
    Input::enablePolling();
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 240 == 0) { // turn round now and then
            bool right = (frame / 240) % 2 == 0;
            Input::feedKey(VK_RIGHT, right);
            Input::feedKey(VK_LEFT, !right);
        }
        // Kept in the air above the boxes, so every update scans them for
        // support (the scan of those in front is the contact rules').
        body->y_pos = 100;
        player->getComponent<PlayerComponent>()->_y_speed = 0;
        entities->update(16);
    }
    state.counters["entities"] = double(state.range(0));
}

} // namespace

BENCHMARK(playerFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return kxbench::runBenchmarks(argc, argv, "player_bench");
}
