// The overworld's map, tile set and tile image, looked up by name as the
// gameplay screen does, drawn in three layer requests under a camera on the
// start zone (the pedestals, the floor) and on the meadow's pool (its
// animated surface).

#include "game/Register.h"
#include "gfx/cameras/RenderCamera.h"
#include "gfx/requests/TileMapRequest.h"
#include "gfx/tilemap/TileMap.h"
#include "gfx/tilemap/TileSet.h"
#include "platform/media/Display.h"
#include "platform/media/image/Image.h"
#include "support/GameServices.h"

#include <gtest/gtest.h>

#include <set>

using namespace vt;
using namespace kestrix;
using namespace kxtest;

namespace {

class OverworldMap : public GameServicesTest
{
protected:
    void SetUp() override
    {
        GameServicesTest::SetUp();
        registerGameTypes();
        openDisplay(220, 144);
        resources->loadResourceFile("data/resource_db/tilesets/resources.vask", false);
    }
};

TEST_F(OverworldMap, LayersDrawPedestalsWaterAndFloorUnderTheStartZonesCamera)
{
    auto map = cast<TileMap>(resources->getObject("trevok.tilesets.overworld_map", false));
    auto tiles = cast<TileSet>(resources->getObject("trevok.tilesets.overworld_tileset", false));
    auto image = cast<Image>(resources->getObject("trevok.tilesets.overworld_image", false));
    ASSERT_TRUE(map && tiles && image);
    for (int layer = 0; layer < 3; ++layer)
        rendering->add(TileMapRequest::Create(map, tiles, image, layer), "");
    // The start zone (0, 416, 416 x 72), its top-left corner at the screen's.
    Ref<RenderCamera> camera = RenderCamera::Create(440, 288, 0, 416);
    camera->setBounds(0, 416, 416, 144);
    rendering->setCamera(camera);
    kernel->start();
    frame();
    // Pedestals on layer 1, row 30, columns 4 to 7; the floor on row 33.
    for (int column = 4; column <= 7; ++column)
        EXPECT_NE(pixel(column * 16 + 8, 480 - 416 + 12), 0u) << "pedestal " << column;
    EXPECT_EQ(pixel(12 * 16 + 8, 480 - 416 + 12), 0u) << "nothing drawn in empty cells";
    for (int x : {8, 100, 200})
        EXPECT_NE(pixel(x, 528 - 416 + 8), 0u) << "floor at " << x;
    // The meadow's pool: map columns 53 to 57 on row 33, its surface on layer 2.
    camera->setBounds(0, 0, 0, 0);
    camera->setPosition(53 * 16 - 40, 416);
    std::set<std::vector<uint32_t>> waterFrames;
    for (int i = 0; i < 30; ++i) {
        Display::clear(0, 0, 0);
        frame();
        waterFrames.insert(Display::readPixels(40, 528 - 416, 64, 16));
    }
    EXPECT_GE(waterFrames.size(), 3u) << "the surface's frames take turns";
}

} // namespace
