// Tile-map layer drawing: the camera window, empty cells, animated tiles
// and tile alphas, on the headless renderer.

#include "RenderHelpers.h"
#include "support/Headless.h"

#include "gfx/requests/TileMapRequest.h"
#include "platform/media/gfx/Draw.h"

using namespace kxtest;

namespace vt {
namespace {

using Rows = std::vector<std::string>;

// Frame colours of the tile image: frame 0 is never drawn.
const std::vector<uint32_t> kColours = {0xFFFF00, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

class TileMapRequestTest : public HeadlessTest
{
protected:
    /// A tile set of one plain tile per image frame, all opaque, then the
    /// animated tile "water" showing tiles 3 and 4 for 100 and 300 ms,
    /// reached through plain tile 2's "animation_name" when `animated`.
    static Ref<TileSet> tileset(int size, bool animated)
    {
        Ref<TileSet> set = TileSet::Create();
        set->m_TileWidth = size;
        set->m_TileHeight = size;
        for (size_t i = 0; i < kColours.size(); ++i) {
            Ref<Tile> tile = Tile::Create(0, 0, 0, 0, 1.0f);
            tile->id = int(i);
            set->addTile(tile);
        }
        if (animated) {
            set->m_Tiles[2]->setMeta("animation_name", box("water"));
            Ref<AnimatedTile> water = make<AnimatedTile>();
            water->setMeta("name", box("water"));
            water->m_TileList = {"3", "4"};
            water->m_TimerList = {"100", "300"};
            set->addAnimatedTile(water);
        }
        set->_updateInternals();
        return set;
    }
    /// A w x h map of `layers` layers, every cell 0.
    static Ref<TileMap> emptyMap(int w, int h, int layers = 1)
    {
        Ref<TileMap> map = TileMap::Create(uint16_t(w), uint16_t(h), uint16_t(layers));
        for (int l = 0; l < layers; ++l)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    map->setTile(l, x, y, 0);
        return map;
    }
    static Ref<Image> tileImage(int size) { return solidStrip(size, size, kColours); }
};

TEST_F(TileMapRequestTest, WindowCoversTheCameraPlusOneRowAndColumn)
{
    Ref<TileMapRequest> layer =
        TileMapRequest::Create(emptyMap(4, 4), tileset(16, false), tileImage(16), 0);
    layer->render(0, stillCamera(0, 0, 440, 144).get(), 0);
    EXPECT_EQ(layer->_widthInTiles, 29);
    EXPECT_EQ(layer->_heightInTiles, 11);
    EXPECT_EQ(layer->hasAnimatedTiles(), 0);
    EXPECT_EQ(layer->_tilesetFrameCount, 5);
}

TEST_F(TileMapRequestTest, CellsAreDrawnAtTheCameraOffsetAndEmptyValuesDrawNothing)
{
    openDisplay(12, 8);
    Ref<TileMap> map = emptyMap(6, 3);
    map->setTile(0, 2, 0, 2); // frame 1, red
    map->setTile(0, 3, 0, 3); // frame 2, green
    map->setTile(0, 4, 0, 1); // index 0: empty
    map->setTile(0, 2, 1, 6); // index 5, past the frames: empty
    map->setTile(0, 3, 1, 5); // frame 4, white
    Ref<TileMapRequest> layer = TileMapRequest::Create(map, tileset(4, false), tileImage(4), 0);
    // Camera at (9, 1) with 4-pixel tiles: offsets (1, 1), first cell (2, 0).
    layer->setPosition(50, 50); // the request's own position does not matter
    layer->ignoreCamera(1);
    layer->render(0, stillCamera(9, 1, 24, 8).get(), 1);
    EXPECT_EQ(picture(0, 0, 12, 8, 0xFF0000),
              (Rows{"###.........", "###.........", "###.........", "............", "............",
                    "............", "............", "............"}));
    EXPECT_EQ(picture(0, 0, 12, 8, 0x00FF00),
              (Rows{"...####.....", "...####.....", "...####.....", "............", "............",
                    "............", "............", "............"}));
    EXPECT_EQ(picture(0, 0, 12, 8, 0xFFFFFF),
              (Rows{"............", "............", "............", "...####.....", "...####.....",
                    "...####.....", "...####.....", "............"}));
    EXPECT_EQ(pixel(8, 0), 0u);
    EXPECT_EQ(Draw::getBlend(), BLEND_ALPHA);
}

TEST_F(TileMapRequestTest, AnimatedTilesShowTheirFramesForTheirTimes)
{
    openDisplay(4, 4);
    Ref<TileMap> map = emptyMap(1, 1);
    map->setTile(0, 0, 0, 3); // tile 2, animated as "water"
    Ref<TileMapRequest> layer = TileMapRequest::Create(map, tileset(4, true), tileImage(4), 0);
    ASSERT_EQ(layer->_animations.size(), 1u);
    Ref<RenderCamera> camera = stillCamera(0, 0, 8, 8);
    std::vector<uint32_t> shown;
    for (int i = 0; i < 10; ++i) {
        layer->render(0, camera.get(), 0);
        shown.push_back(pixel(1, 1));
        layer->update(50);
    }
    // Tile 3 (blue) for 100 ms, tile 4 (white) for 300 ms, then blue again.
    EXPECT_EQ(shown, (std::vector<uint32_t>{0x0000FF, 0x0000FF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                            0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x0000FF, 0x0000FF}));
}

TEST_F(TileMapRequestTest, AnimationNameWithoutHandlerDrawsNothing)
{
    openDisplay(4, 4);
    Ref<TileSet> set = tileset(4, true);
    set->m_Tiles[1]->setMeta("animation_name", box("lava"));
    Ref<TileMap> map = emptyMap(1, 1);
    map->setTile(0, 0, 0, 2);
    TileMapRequest::Create(map, set, tileImage(4), 0)->render(0, stillCamera(0, 0, 8, 8).get(), 0);
    EXPECT_EQ(pixel(1, 1), 0u);
}

TEST_F(TileMapRequestTest, TileAlphaIsAppliedOnlyWhenItChangesAndLeftBehind)
{
    openDisplay(12, 4);
    Ref<TileSet> set = tileset(4, false);
    set->m_Tiles[4]->alpha = 0.5f;
    Ref<TileMap> map = emptyMap(3, 1);
    map->setTile(0, 0, 0, 2); // alphas 1, 0.5, 0.5 from the left
    map->setTile(0, 1, 0, 5);
    map->setTile(0, 2, 0, 5);
    TileMapRequest::Create(map, set, tileImage(4), 0)->render(0, stillCamera(0, 0, 24, 8).get(), 0);
    EXPECT_EQ(pixel(1, 1), 0xFF0000u);
    uint32_t half = pixel(5, 1);
    EXPECT_GT(half & 0xFF, 0x70u);
    EXPECT_LT(half & 0xFF, 0x90u);
    EXPECT_EQ(pixel(9, 1), half);
    EXPECT_EQ(Draw::getAlpha(), 0.5f);
}

TEST_F(TileMapRequestTest, EachRequestDrawsItsOwnLayer)
{
    openDisplay(4, 4);
    Ref<TileMap> map = emptyMap(1, 1, 3);
    map->setTile(0, 0, 0, 2);
    map->setTile(2, 0, 0, 3);
    TileMapRequest::Create(map, tileset(4, false), tileImage(4), 2)
        ->render(0, stillCamera(0, 0, 8, 8).get(), 0);
    EXPECT_EQ(pixel(0, 0), 0x00FF00u);
}

// A camera sent far off by bad data: no cell of the map is in its window,
// and its first cell clamped to an int does not overflow the last one.
TEST_F(TileMapRequestTest, ACameraFarOffTheMapDrawsNothing)
{
    openDisplay(8, 8);
    Ref<TileMap> map = emptyMap(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            map->setTile(0, x, y, 2);
    Ref<TileMapRequest> layer = TileMapRequest::Create(map, tileset(4, false), tileImage(4), 0);
    for (auto [x, y] :
         {std::pair<float, float>{1e30f, 0}, {0, -1e30f}, {2147483520.0f, 2147483520.0f}}) {
        layer->render(0, stillCamera(x, y, 8, 8).get(), 0);
        EXPECT_EQ(picture(0, 0, 8, 8, 0xFF0000), Rows(8, "........")) << x << ", " << y;
    }
    layer->render(0, stillCamera(0, 0, 8, 8).get(), 0);
    EXPECT_EQ(picture(0, 0, 8, 8, 0xFF0000)[0], "########") << "and near, the map again";
}

TEST_F(TileMapRequestTest, TileSetWithoutSizeOrLayerWithoutCameraDrawsNothing)
{
    openDisplay(4, 4);
    Ref<TileMap> map = emptyMap(2, 2);
    map->setTile(0, 0, 0, 2);
    Ref<TileMapRequest> sizeless = TileMapRequest::Create(map, tileset(0, false), tileImage(4), 0);
    sizeless->render(0, stillCamera(0, 0, 8, 8).get(), 0);
    EXPECT_EQ(sizeless->_widthInTiles, 0);
    EXPECT_EQ(pixel(0, 0), 0u);
    Ref<TileMapRequest> layer = TileMapRequest::Create(map, tileset(4, false), tileImage(4), 0);
    layer->render(0, nullptr, 0);
    EXPECT_EQ(pixel(0, 0), 0u);
}

} // namespace
} // namespace vt
