// Render throughput: a level-sized scene of 2,000 animated sprites, a
// 3-layer 200 x 50 tile map with animated water and a three-layer parallax
// background, drawn through a camera following one sprite, as the game's
// sprite-rendering service draws it (a 440 x 288 window over a 220 x 144
// virtual screen). Reports the CPU cost of one update and one render per
// frame on SDL's software renderer with the dummy video driver, and of one
// render with no display open, which leaves only our own walk and state
// changes.
//
//   ninja -C build render_bench && build/bench/render/render_bench

#include "bench/BenchmarkMain.h"
#include "gfx/Register.h"
#include "gfx/SpriteRenderingService.h"
#include "gfx/cameras/FollowEntityCameraBehaviour.h"
#include "gfx/requests/ImageSprite.h"
#include "gfx/requests/ParallaxBackgroundRequest.h"
#include "gfx/requests/TileMapRequest.h"
#include "platform/Random.h"
#include "platform/media/Display.h"
#include "platform/media/gfx/Draw.h"
#include "platform/media/image/Pixmap.h"

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace vt;

namespace {

constexpr int kSprites = 2000;
constexpr int kMapWidth = 200;
constexpr int kMapHeight = 50;
constexpr int kTile = 16;

/// An image of `count` frames of w x h in shades of one colour, with a
/// transparent border so the mask blend has something to leave out.
Ref<Image> strip(int w, int h, int count, uint32_t colour)
{
    Ref<Pixmap> pixels(new Pixmap(w * count, h));
    for (int f = 0; f < count; ++f)
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x)
                pixels->writePixel(f * w + x, y, 0xFF000000u | (colour + uint32_t(f * 0x101010)));
    return Image::fromStrip(*pixels, w, h, 0, count);
}

Ref<TileSet> tileset()
{
    Ref<TileSet> set = TileSet::Create();
    set->m_TileWidth = kTile;
    set->m_TileHeight = kTile;
    for (int i = 0; i < 8; ++i) {
        Ref<Tile> tile = Tile::Create(1, 1, 1, 1, i == 7 ? 0.5f : 1.0f);
        tile->id = i;
        set->addTile(tile);
    }
    set->m_Tiles[5]->setMeta("animation_name", box("water"));
    Ref<AnimatedTile> water = make<AnimatedTile>();
    water->setMeta("name", box("water"));
    water->m_TileList = {"5", "6"};
    water->m_TimerList = {"200", "200"};
    set->addAnimatedTile(water);
    set->_updateInternals();
    return set;
}

/// Layer 0 solid ground below row 30, layer 1 scattered decoration, layer 2
/// sparse foreground; water pools on layer 0.
Ref<TileMap> tilemap()
{
    Ref<TileMap> map = TileMap::Create(kMapWidth, kMapHeight, 3);
    randomSeed(1);
    for (int y = 0; y < kMapHeight; ++y)
        for (int x = 0; x < kMapWidth; ++x) {
            int ground = y < 30 ? 0 : (y == 30 ? 3 : 2);
            if (y == 30 && x % 17 < 3)
                ground = 6; // animated water
            map->setTile(0, x, y, ground);
            map->setTile(1, x, y, randomInt(0, 9) == 0 ? 4 : 0);
            map->setTile(2, x, y, randomInt(0, 29) == 0 ? 8 : 0);
        }
    return map;
}

class Scene
{
public:
    Scene()
    {
        registerGfxTypes();
        Display::setVideoDriver("dummy");
        Display::forceRenderDriver("software");
        openDisplay();
        Ref<Image> tiles = strip(kTile, kTile, 8, 0x204020);
        Ref<TileMap> map = tilemap();
        Ref<TileSet> set = tileset();
        const char* groups[] = {"background", "map_background", "map_middle", "sprites",
                                "map_front"};
        for (const char* name : groups)
            service->add(make<RenderGroup>(), name);

        Ref<ParallaxBackgroundRequest> bg = ParallaxBackgroundRequest::Create(0, 0);
        for (int i = 0; i < 3; ++i)
            bg->setLayerSpeed(bg->addLayer(strip(32, 32, 1, 0x102040 + uint32_t(i) * 0x101010), 220,
                                           144, 0, float(i * 20)),
                              float(2 * (3 - i)), 0);
        service->getGroup("background")->add(bg, "");
        for (int layer = 0; layer < 3; ++layer)
            service->getGroup(groups[1 + layer])
                ->add(TileMapRequest::Create(map, set, tiles, layer), "");

        Ref<AnimationResource> walk = make<AnimationResource>();
        walk->_frameTime = 100;
        walk->_loopCount = -1;
        walk->_frameSets["walk"] = {0, 1, 2, 3};
        Ref<Image> body = strip(16, 16, 4, 0x803030);
        RenderGroup* sprites = service->getGroup("sprites");
        for (int i = 0; i < kSprites; ++i) {
            Ref<ImageSprite> sprite = ImageSprite::Create(
                body, randomInt(0, kMapWidth * kTile - 16), randomInt(0, 30 * kTile - 16));
            sprite->setAnimation(walk);
            sprite->play("walk", 1);
            sprite->setBlendMode(i % 2 ? 3 : 1);
            sprites->add(sprite, "");
            if (!player)
                player = sprite;
        }
        player->setPosition(400, 440);
        Ref<RenderCamera> camera = RenderCamera::Create(440, 144, 0, 0);
        camera->setBehaviour(FollowEntityCameraBehaviour::Create(kTile, kTile));
        service->setCamera(camera);
        camera->setTarget(player, 1);
        camera->setBounds(0, 0, float(kMapWidth * kTile), float(kMapHeight * kTile));
        camera->jumpToTarget();
    }

    static void openDisplay()
    {
        DisplayMode mode;
        mode.width = 440;
        mode.height = 288;
        mode.renderDriver = "software";
        if (!Display::open(mode))
            std::fprintf(stderr, "no display: %s\n", Display::lastError().c_str());
        Draw::setVirtualResolution(220, 144);
        Draw::resetState();
    }

    /// The player walks back and forth, so the camera and parallax move.
    void step()
    {
        player->move(++_tick % 400 < 200 ? 1.5f : -1.5f, 0);
        service->update(16);
    }

    Ref<SpriteRenderingService> service = make<SpriteRenderingService>();
    Ref<ImageSprite> player;

private:
    int _tick = 0;
};

Scene& scene()
{
    static Scene s;
    return s;
}

void BM_Update(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state)
        s.step();
    state.counters["sprites"] = kSprites;
    state.SetItemsProcessed(int64_t(state.iterations()) * s.service->countItems());
}
BENCHMARK(BM_Update)->Unit(benchmark::kMicrosecond);

void BM_Render(benchmark::State& state)
{
    Scene& s = scene();
    if (!Display::isOpen())
        Scene::openDisplay();
    for (auto _ : state) {
        Display::clear(0, 0, 0);
        s.service->render(16);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * s.service->countItems());
}
BENCHMARK(BM_Render)->Unit(benchmark::kMicrosecond);

void BM_Frame(benchmark::State& state)
{
    Scene& s = scene();
    if (!Display::isOpen())
        Scene::openDisplay();
    for (auto _ : state) {
        s.step();
        Display::clear(0, 0, 0);
        s.service->render(16);
    }
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

void BM_RenderWithoutDisplay(benchmark::State& state)
{
    Scene& s = scene();
    Display::close();
    for (auto _ : state)
        s.service->render(16);
    state.SetItemsProcessed(int64_t(state.iterations()) * s.service->countItems());
    Scene::openDisplay();
}
BENCHMARK(BM_RenderWithoutDisplay)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return kxbench::runBenchmarks(argc, argv, "render_bench");
}
