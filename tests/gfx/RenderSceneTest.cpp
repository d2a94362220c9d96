// A small scene with one of each drawable, rendered headless and compared
// with a committed reference picture. A change in drawing fails here and
// leaves the picture it drew next to the build (render_scene.actual.png)
// to look at. KX_UPDATE_REFERENCE=1 writes a new reference instead.

#include "support/Headless.h"
#include "RenderHelpers.h"

#include "gfx/ClippedRenderGroup.h"
#include "gfx/requests/ImageSprite.h"
#include "gfx/requests/ParallaxBackgroundRequest.h"
#include "gfx/requests/PixelParticlesRequest.h"
#include "gfx/requests/ProgressBarRenderRequest.h"
#include "gfx/SpriteRenderingService.h"
#include "gfx/requests/TextRenderRequest.h"
#include "gfx/requests/TileImageRequest.h"
#include "gfx/requests/TileMapRequest.h"
#include "gfx/VirtualScreenResolution.h"
#include "platform/Random.h"
#include "platform/media/gfx/Draw.h"

#include <cstdlib>
#include <fstream>

using namespace kxtest;

namespace vt {
namespace {

// Draws one fixed scene through the rendering service and compares it pixel by pixel with a stored
// picture. The fixture gives the shared virtual screen the size of that picture and puts the old
// size back afterwards. Small builder functions return a request or a group; renderScene files
// these under named layers, steps time and camera, and copies the display into a pixmap. The test
// opens the display before any of this, then either writes a new reference or counts differing
// pixels and saves what was drawn if there are some.
constexpr int kWidth = 220;
constexpr int kHeight = 144;
const std::string kReference = std::string(KX_GFX_TEST_DATA) + "/render_scene.png";
const std::string kActual = std::string(KX_GFX_TEST_OUTPUT) + "/render_scene.actual.png";

class RenderSceneTest : public HeadlessTest
{
protected:
    // The screen object is a singleton that outlives the test, so its size is kept in _saved
    // before it is overwritten; otherwise later tests would run with this picture's size.
    void SetUp() override
    {
        HeadlessTest::SetUp();
        VirtualScreenResolution* screen = VirtualScreenResolution::getInstance();
        _saved[0] = screen->_width;
        _saved[1] = screen->_height;
        screen->_width = kWidth;
        screen->_height = kHeight;
    }
    void TearDown() override
    {
        VirtualScreenResolution::getInstance()->_width = _saved[0];
        VirtualScreenResolution::getInstance()->_height = _saved[1];
        HeadlessTest::TearDown();
    }
    // Width in slot 0, height in slot 1, in the order SetUp stores them.
    float _saved[2] = {};
};

// addLayer's result goes straight into setLayerSpeed, which ties each speed to its layer. The two
// speeds differ, 4 and 2, so a mix-up of the layers would show once the camera has moved.
Ref<ParallaxBackgroundRequest> background()
{
    Ref<ParallaxBackgroundRequest> bg = ParallaxBackgroundRequest::Create(0, 0);
    Ref<Image> sky =
        imageFrom({"aaaaaaaa", "aaaaaaaa", "bbbbbbbb", "bbbbbbbb"}, "a=3C5AA0 b=466EB4");
    Ref<Image> hills =
        imageFrom({"......gg..............", "....gggggg............", "..gggggggggg..........",
                   ".gggggggggggggg.....g.", "gggggggggggggggggggggg", "gggggggggggggggggggggg"},
                  "g=2E6B3A .=00000000");
    bg->setLayerSpeed(bg->addLayer(sky, kWidth, 120, 0, 0), 4, 0);
    bg->setLayerSpeed(bg->addLayer(hills, kWidth, 6, 0, 114), 2, 0);
    return bg;
}

/// Ground of dirt under grass with a pool of animated water and a stone.
Ref<TileMapRequest> ground()
{
    // Frames: 0 never drawn, 1 dirt, 2 grass, 3 and 4 water, 5 stone.
    Ref<Image> tiles =
        solidStrip(8, 8, {0xFFFF00, 0x7A4A24, 0x3FA34D, 0x2060C0, 0x4080E0, 0x808080});
    Ref<TileSet> set = TileSet::Create();
    set->m_TileWidth = 8;
    set->m_TileHeight = 8;
    // Ids follow the order of adding and match the frames of the strip, so m_Tiles[5] and
    // m_Tiles[3] below can be reached by tile id.
    for (int i = 0; i < 6; ++i) {
        Ref<Tile> tile = Tile::Create(1, 1, 1, 1, 1.0f);
        tile->id = i;
        set->addTile(tile);
    }
    set->m_Tiles[5]->alpha = 0.5f;
    // Tile and animation are tied by text: the tile's "animation_name" has to equal the "name" set
    // on the animated tile below.
    set->m_Tiles[3]->setMeta("animation_name", box("water"));
    Ref<AnimatedTile> water = make<AnimatedTile>();
    water->setMeta("name", box("water"));
    water->m_TileList = {"3", "4"};
    water->m_TimerList = {"30", "30"};
    set->addAnimatedTile(water);
    // Comes after the tiles, their settings and the animation are in, so that what it builds
    // covers them.
    set->_updateInternals();
    Ref<TileMap> map = TileMap::Create(40, 18, 1);
    // A cell holds the tile id plus one, and 0 leaves it empty: 3 is grass (id 2), 2 is dirt (id
    // 1). Row 15 starts at pixel 120, and 18 rows of 8 fill the height of 144. The 40 columns give
    // 320 pixels, enough for the picture's 220 plus the 24 the camera scrolls.
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 40; ++x)
            map->setTile(0, x, y, y < 15 ? 0 : (y == 15 ? 3 : 2));
    for (int x = 12; x < 16; ++x)
        map->setTile(0, x, 15, 4); // water
    map->setTile(0, 20, 14, 6);    // a half-transparent stone
    return TileMapRequest::Create(map, set, tiles, 0);
}

// The strip is 12 wide and is cut into two frames of 6. Scaled by 2, the figure is 12 high, so
// from y 108 its feet reach 120, where the grass row begins.
Ref<ImageSprite> hero()
{
    // Two frames of 6 x 6: legs apart, legs together.
    Ref<Pixmap> strip = pixmapFrom({"..rr....rr..", ".rwwr..rwwr.", "rrrrrrrrrrrr", ".rrrr..rrrr.",
                                    ".r..r...rr..", "r....r..rr.."},
                                   "r=D03030 w=FFFFFF .=00000000");
    Ref<AnimationResource> run = make<AnimationResource>();
    run->_frameTime = 40;
    // -1 repeats without end. The twelve steps add up to 192 ms, more than the 80 that two frames
    // of 40 take, so the run has to wrap around.
    run->_loopCount = -1;
    run->_frameSets["run"] = {0, 1};
    Ref<ImageSprite> sprite = ImageSprite::Create(Image::fromStrip(*strip, 6, 6, 0, 2), 60, 108);
    sprite->setAnimation(run);
    sprite->play("run", 1);
    sprite->SetScale(2, 2);
    return sprite;
}

// The title, panel and bar ignore the camera and keep their place while the scene scrolls; the
// story does not ask for that, so both ways of placing a widget are covered.
Ref<RenderGroup> widgets(const Ref<ImageFont>& font)
{
    Ref<RenderGroup> ui = make<RenderGroup>();
    Ref<TextRenderRequest> title = TextRenderRequest::Create("KESTRIX", 0, 4);
    title->setFont(font)->setFontColor(255, 255, 255)->setShadowColor(0, 0, 0);
    // The box is as wide as the picture, so centring in it centres the title on the screen.
    title->setAlignment(TextRenderRequest::ALIGN_CENTER)->setDimensions(kWidth, 10);
    title->setBlendMode(3);
    title->ignoreCamera(1);
    ui->add(title, "title");
    Ref<TextRenderRequest> story = make<TextRenderRequest>();
    story->setFont(font)->setWrap(1)->setDimensions(64, 30)->setFontColor(250, 220, 90);
    Draw::setFont(font); // wrapping measures in the current font
    story->setText("A ninja runs over green hills")->setPosition(10, 20);
    ui->add(story, "story");
    Ref<RectangleRenderRequest> panel = RectangleRenderRequest::Create(150, 24, 60, 30);
    panel->setBackgroundColor(20, 30, 80)->setBackgroundAlpha(0.75f)->setBorderColor(240, 240, 240);
    panel->setBorderThickness(2)->setBorderRounding(1)->showBorder();
    panel->ignoreCamera(1);
    ui->add(panel, "panel");
    Ref<ProgressBarRenderRequest> bar = ProgressBarRenderRequest::Create(50, 134, 120, 8);
    bar->setBarColor(70, 169, 70)->setBackgroundColor(60, 121, 73)->setBorderColor(49, 80, 64);
    bar->setBorderThickness(1)->showBorder();
    // Three of five leaves part of the bar unfilled, so the bar colour and the background colour
    // both show.
    bar->setPadding(1)->setMaxValue(5)->setCurrentValue(3);
    bar->ignoreCamera(1);
    ui->add(bar, "bar");
    return ui;
}

Ref<RenderGroup> extras()
{
    Ref<RenderGroup> group = make<RenderGroup>();
    Ref<Image> checker = imageFrom({"#.", ".#"}, "#=E0E0E0 .=404040");
    group->add(TileImageRequest::Create(checker, 86, 24, 24, 16), "checker");
    Ref<ClippedRenderGroup> clipped = ClippedRenderGroup::Create(116, 24, 24, 16);
    // Reaches past the clip area on all four sides: x 110 to 150 against 116 to 140, y 20 to 60
    // against 24 to 40. If clipping failed, red would spill out.
    Ref<RectangleRenderRequest> big = RectangleRenderRequest::Create(110, 20, 40, 40);
    big->setBackgroundColor(200, 60, 60)->ignoreCamera(1);
    clipped->add(big, "");
    group->add(clipped, "clipped");
    // Drawn in whatever state the request before left: the clipped
    // rectangle's colour at full alpha.
    Ref<PixelParticlesRequest> sparks = make<PixelParticlesRequest>();
    sparks->_xPos = 180;
    sparks->_yPos = 90;
    // Seeded right before the particles are made, so random numbers drawn earlier cannot change
    // where they go.
    randomSeed(42);
    sparks->makeParticles(24);
    group->add(sparks, "sparks");
    return group;
}

/// The scene after twelve frames of 16 ms.
Ref<Pixmap> renderScene()
{
    Ref<SpriteRenderingService> service = make<SpriteRenderingService>();
    Ref<RenderCamera> camera = RenderCamera::Create(2 * kWidth, kHeight, 0, 0);
    service->setCamera(camera);
    Ref<RenderGroup> back = make<RenderGroup>();
    Ref<RenderGroup> map = make<RenderGroup>();
    Ref<RenderGroup> sprites = make<RenderGroup>();
    // The groups go in empty and are filled further down through the same references, so the order
    // of the layers is settled here, whatever the order of filling.
    service->add(back, "background");
    service->add(map, "map_background");
    service->add(sprites, "sprites");
    service->add(widgets(smallFont()), "ui");
    service->add(extras(), "effects");
    back->add(background(), "");
    map->add(ground(), "");
    Ref<ImageSprite> sprite = hero();
    sprites->add(sprite, "hero");
    // The camera and the hero run right together.
    for (int frame = 1; frame <= 12; ++frame) {
        // Both move 2 a frame: after twelve frames the hero is at 84 and the camera at 24, still
        // 60 apart.
        sprite->move(2, 0);
        camera->setPosition(2 * frame, 0);
        service->update(16);
        Display::clear(0, 0, 0);
        service->render(16); // the parallax shows each scroll a frame later
    }
    std::vector<uint32_t> pixels = Display::readPixels(0, 0, kWidth, kHeight);
    Ref<Pixmap> picture(new Pixmap(kWidth, kHeight));
    // An empty read-back skips the copy, which would otherwise index past the end. Pixels come row
    // by row, so (3, 2) is at 2 * 220 + 3 = 443. Alpha is set to full, as the display's alpha is
    // no part of the picture.
    for (int y = 0; y < kHeight && !pixels.empty(); ++y)
        for (int x = 0; x < kWidth; ++x)
            picture->writePixel(x, y, 0xFF000000u | (pixels[size_t(y * kWidth + x)] & 0xFFFFFF));
    return picture;
}

// Binary mode keeps the PNG bytes from newline translation. The file is flushed and closed when
// the stream goes out of scope.
void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

TEST_F(RenderSceneTest, MatchesTheReferencePicture)
{
    openDisplay(kWidth, kHeight);
    Ref<Pixmap> actual = renderScene();
    // Looks at the first character alone; unset, empty or "0" leads to the comparison.
    if (const char* update = std::getenv("KX_UPDATE_REFERENCE"); update && *update == '1') {
        writeFile(kReference, pngBytes(*actual));
        // Skips instead of passing, so a run that wrote the reference is not mistaken for one that
        // compared it.
        GTEST_SKIP() << "wrote " << kReference;
    }
    Ref<Pixmap> reference = Pixmap::load(kReference);
    // Has to stop the test here, since the reference is dereferenced next.
    ASSERT_TRUE(reference) << "no reference picture at " << kReference;
    int differing = 0;
    // The sizes are checked first so that readPixel stays inside both pictures. Any other size
    // counts as wholly different, 220 * 144 = 31680 pixels.
    if (reference->width() == kWidth && reference->height() == kHeight) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if ((reference->readPixel(x, y) & 0xFFFFFF) != (actual->readPixel(x, y) & 0xFFFFFF))
                    ++differing;
    } else {
        differing = kWidth * kHeight;
    }
    // Saved before the expectation below, whose message points to this file.
    if (differing > 0)
        writeFile(kActual, pngBytes(*actual));
    EXPECT_EQ(differing, 0) << "the scene differs from " << kReference << "; it drew " << kActual;
}

} // namespace
} // namespace vt
