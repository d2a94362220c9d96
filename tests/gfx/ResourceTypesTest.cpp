// The resource types: what each reads from its definition and loads.

#include "support/Headless.h"

#include "gfx/resources/AnimationResource.h"
#include "gfx/resources/FileResource.h"
#include "gfx/resources/FontResource.h"
#include "gfx/resources/ImageResource.h"
#include "gfx/resources/ResourceManager.h"
#include "gfx/resources/SoundResource.h"
#include "gfx/resources/StringTableResource.h"
#include "gfx/resources/TileMapResource.h"
#include "gfx/tilemap/BinaryTileMapSerializer.h"
#include "platform/System.h"
#include "platform/stream/Stream.h"

#include <fstream>

using namespace kxtest;

namespace vt {
namespace {

// Checks for each resource type which fields it takes from its definition and what get() then
// returns, for good files and for missing ones. The fixture writes small pictures and catches
// debug lines; entry turns a piece of resource text into a registered but unloaded resource, and
// the get() that follows does the loading. Some tests change the definition between these two
// steps, which works because the file is opened during loading.
class ResourceTypes : public HeadlessTest
{
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        setDebugSink([this](const std::string& line) { _debug.push_back(line); });
        // The sizes are told apart by the tests: 8 x 4 can be cut into frames of 2 x 2, while 3 x
        // 5 shows that a plain image keeps its own width.
        _dir.write("strip.png", pngBytes(Pixmap(8, 4)));
        _dir.write("one.png", pngBytes(Pixmap(3, 5)));
    }
    void TearDown() override
    {
        // Removed first, because the sink writes into this fixture's list.
        setDebugSink(nullptr);
        HeadlessTest::TearDown();
    }
    /// The resource of one entry, read from a resource file, not loaded.
    Ref<BaseResource> entry(const std::string& body)
    {
        _manager.loadResources(
            _dir.write("r.vask", "[resources] { namespace = t; [t:r, n:x] { " + body + " } }"), 1);
        return _manager._getResource("t.x");
    }

    TempDir _dir;
    ResourceManager _manager;
    std::vector<std::string> _debug;
};

TEST_F(ResourceTypes, ImagesTakeTheirHandle)
{
    Ref<Image> image =
        cast<Image>(entry("type = image; file = one.png; x_handle = 8; y_handle = 16;")->get());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->handleX(), 8);
    EXPECT_EQ(image->handleY(), 16);
    Ref<Image> plain = cast<Image>(entry("type = image; file = one.png;")->get());
    EXPECT_EQ(plain->handleX(), 0);
    EXPECT_EQ(plain->width(), 3);
}

TEST_F(ResourceTypes, ImageStripsTakeTheirFrames)
{
    // A strip of 8 x 4 holds four frames of 2 x 2 in each of two rows, 8 in all; starting at
    // offset 1 leaves the 7 asked for.
    Ref<Image> strip =
        cast<Image>(entry("type = imagestrip; file = strip.png; width = 2; height = 2; offset = 1; "
                          "frames = 7;")
                        ->get());
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->frameCount(), 7);
    EXPECT_EQ(strip->width(), 2);
    // Without the fields the platform is asked for 0 frames of 0 x 0.
    Ref<BaseResource> bare = entry("type = imagestrip; file = strip.png;");
    EXPECT_FALSE(bare->get());
    // A failed load still marks the resource as loaded, so a further get() does not try again or
    // repeat the messages.
    EXPECT_EQ(bare->_isLoaded, 1);
    // The line naming where the resource is defined comes first.
    ASSERT_EQ(_debug.size(), 2u);
    EXPECT_NE(_debug[0].find("The resource t.x (resource file "), std::string::npos);
    EXPECT_NE(_debug[0].find("r.vask, line 1) could not load its file "), std::string::npos);
    EXPECT_EQ(_debug[1], "Failed to load imagestrip \"t.x\"");
    // A type that matched only by substring loads nothing.
    EXPECT_FALSE(entry("type = strip; file = strip.png;")->get());
}

TEST_F(ResourceTypes, AnimationsReadLoopFrameTimeAndFrameSets)
{
    auto anim = [&](const std::string& body) { return cast<AnimationResource>(entry(body)); };
    // "forever" becomes -1, a number is taken as it is, and a missing loop gives 0.
    EXPECT_EQ(anim("type = animation; loop = forever;")->_loopCount, -1);
    EXPECT_EQ(anim("type = animation; loop = 3;")->_loopCount, 3);
    EXPECT_EQ(anim("type = animation;")->_loopCount, 0);
    // Frame lists are split at commas, and the uneven spaces around "5" and "6" are ignored.
    Ref<AnimationResource> a =
        anim("type = animation; frame_time = 120; [animation_frames] { walk = 4,5 ,  6; "
             "idle = 0; }");
    EXPECT_EQ(a->_frameTime, 120);
    EXPECT_EQ(a->countAnimations(), 2);
    EXPECT_EQ(a->getFrameset("walk"), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(a->getFrameset("idle"), (std::vector<int>{0}));
    EXPECT_TRUE(a->getFrameset("run").empty());
    // There is no loaded object behind an animation: users take the resource itself, so get()
    // returns null.
    EXPECT_FALSE(a->get());
}

TEST_F(ResourceTypes, SoundsLoopOnlyWhenLoopedIsTrue)
{
    std::string ogg = std::string(KX_PLATFORM_TEST_DATA) + "/tone.ogg";
    std::ifstream in(ogg, std::ios::binary);
    // Copied into the temp directory because an entry's file is looked for beside its resource
    // file.
    _dir.write("tone.ogg", std::string(std::istreambuf_iterator<char>(in), {}));
    // Just the word "true", in any case, turns looping on; "yes" and "1" leave it off.
    for (auto [looped, loops] : {std::pair{"TrUe", true}, {"yes", false}, {"1", false}}) {
        Ref<BaseResource> r =
            entry(std::string("type = sound; file = tone.ogg; looped = ") + looped + ";");
        Ref<Sound> sound = cast<Sound>(r->get());
        ASSERT_TRUE(sound) << looped;
        EXPECT_EQ(sound->isLooped(), loops) << looped;
    }
    Ref<BaseResource> missing = entry("type = sound; file = none.wav;");
    EXPECT_FALSE(missing->get());
    EXPECT_EQ(_debug.back(), "Could not load sound file: " + _dir.file("none.wav"));
}

TEST_F(ResourceTypes, FontsTakeSizeAndExactStyleWords)
{
    // The resource files name fonts by URL, built-in ones too.
    Ref<BaseResource> r = entry("type = font; file = x;");
    // Set after reading, because the reader would put the directory of the resource file in front
    // of the name, and before get(), which opens the font.
    r->getDefinition()->_fileName = "incbin::small-font.ttf";
    Ref<ImageFont> font = cast<ImageFont>(r->get());
    ASSERT_TRUE(font);
    // 16 is the size used when the entry gives none.
    EXPECT_EQ(font->size(), 16);
    EXPECT_EQ(font->style(), 0);
    Ref<BaseResource> styled = entry("type = font; file = x; size = 9; weight = Bold; "
                                     "style = italic; smoothing = on;");
    styled->getDefinition()->_fileName = "incbin::small-font.ttf";
    font = cast<ImageFont>(styled->get());
    ASSERT_TRUE(font);
    EXPECT_EQ(font->size(), 9);
    // Style words have to match exactly: "Bold" with a capital adds nothing, while "italic" and
    // "on" each add their flag.
    EXPECT_EQ(font->style(), FONT_ITALIC + FONT_SMOOTH);
}

TEST_F(ResourceTypes, FilesOpenANewReadOnlyStreamEachTime)
{
    std::string path = _dir.write("notes.txt", "hello");
    Ref<BaseResource> r = entry("type = file; file = notes.txt;");
    Ref<Stream> a = cast<Stream>(r->get());
    Ref<Stream> b = cast<Stream>(r->get());
    ASSERT_TRUE(a && b);
    // Streams are not shared between calls, so reading one to its end does not move the other.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->readAll(), "hello");
    // Writing reports 0 bytes taken, and the text read back below is unchanged.
    EXPECT_EQ(b->write("x", 1), 0u);
    b->close();
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "hello");
    EXPECT_FALSE(entry("type = file; file = none.txt;")->get());
}

TEST_F(ResourceTypes, TileMapsAndTileSetsLoadAndStayThroughFree)
{
    MemoryStream map;
    Ref<TileMap> m = TileMap::Create(2, 1, 1);
    m->setTile(0, 1, 0, 9);
    BinaryTileMapSerializer().Save(map, *m);
    _dir.write("level.vm", map.text());
    _dir.write("tiles.xml", "<Tileset><Info><width>16</width></Info>"
                            "<Tiles><Tile id=\"4\"/></Tiles></Tileset>");
    Ref<BaseResource> mr = entry("type = tilemap; file = level.vm;");
    // Stands in for a lookup through the manager. Without it free() would take the count to -1,
    // and a release happens on reaching 0.
    mr->_increaseCount();
    Ref<TileMap> loaded = cast<TileMap>(mr->get());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->getTile(0, 1, 0), 9);
    mr->free();
    EXPECT_EQ(mr->_isLoaded, 0);
    // Releasing clears the loaded flag but keeps the map, so it is still the same object.
    EXPECT_EQ(cast<TileMapResource>(mr)->_tilemap, loaded);

    Ref<TileSet> tiles = cast<TileSet>(entry("type = tileset; file = tiles.xml;")->get());
    ASSERT_TRUE(tiles);
    // getTileInfo takes the position among the tiles, not the id: the one tile is at 0 and has id
    // 4.
    EXPECT_EQ(tiles->getTileInfo(0)->id, 4); // lookup rebuilt after loading
    EXPECT_EQ(tiles->getTileWidth(), 16);
    EXPECT_FALSE(entry("type = tileset; file = none.xml;")->get());
    EXPECT_EQ(_debug.back(), "Could not load tileset from: " + _dir.file("none.xml"));
    EXPECT_FALSE(entry("type = tilemap; file = none.vm;")->get());
}

TEST_F(ResourceTypes, StringTablesReadKeyValueLines)
{
    // Lines are split at the first "=" and both sides are trimmed, so "sum" keeps "a = b". A line
    // without "=" is stored under the empty key, minus its carriage return. The second "title"
    // replaces the first.
    _dir.write("strings.txt", "  title =  Kestrix  \nsum = a = b\nno equals here\r\n"
                              "title = again\n");
    Ref<StringTable> table =
        cast<StringTable>(entry("type = stringtable; file = strings.txt;")->get());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->get("title"), "again");
    EXPECT_EQ(table->get("sum"), "a = b");
    EXPECT_EQ(table->get(""), "no equals here");
    EXPECT_EQ(table->get("absent"), "");
    // set returns the table, so calls can be chained.
    EXPECT_EQ(table->set("k", "v")->get("k"), "v");
    // Without "file" the resource file itself is read line by line.
    Ref<StringTable> self = cast<StringTable>(entry("type = stringtable;")->get());
    // The whole entry is one line, and its first "=" is the one after "namespace", so the text
    // before it becomes the key.
    EXPECT_EQ(self->get("[resources] { namespace"), "t; [t:r, n:x] { type = stringtable; } }");
    // A missing file gives an empty table.
    Ref<StringTable> empty = cast<StringTable>(entry("type = stringtable; file = no.txt;")->get());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->_strings.empty());
}

TEST_F(ResourceTypes, StringTablesWithoutFileNameTakeTheDefinitionFields)
{
    Ref<BaseResource> r = entry("type = stringtable; greeting = hello; farewell = bye;");
    // Cleared by hand, since the reader fills in the resource file's own path when "file" is
    // absent. With no name at all, the table is built from the fields of the definition.
    r->getDefinition()->_fileName = "";
    Ref<StringTable> table = cast<StringTable>(r->get());
    EXPECT_EQ(table->get("greeting"), "hello");
    EXPECT_EQ(table->get("farewell"), "bye");
    // Raises the count to 1 so that free() brings it to 0 and releases. Unlike the tile map, the
    // table is dropped.
    r->_increaseCount();
    r->free();
    EXPECT_FALSE(cast<StringTableResource>(r)->_table);
}

} // namespace
} // namespace vt
