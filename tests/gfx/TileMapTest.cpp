// Tile maps, tile sets, tiles and the loader.

#include "support/Headless.h"

#include "gfx/tilemap/BinaryTileMapSerializer.h"
#include "gfx/tilemap/TileMapLoader.h"
#include "gfx/tilemap/TileReadException.h"
#include "gfx/tilemap/XmlTileSetSerializer.h"
#include "platform/System.h"
#include "platform/fs/FileSystem.h"
#include "platform/stream/Stream.h"

using namespace kxtest;

namespace vt {
namespace {

// Creation with a zero width, height or layer count gives an empty reference. Each cell takes 16
// bits, so 65535, the answer for a read outside the map, is also the largest value a cell can
// hold: a caller cannot tell the two apart by the value alone.
TEST(TileMap, SizesCellsAndOutOfRange)
{
    EXPECT_FALSE(TileMap::Create(0, 10, 1));
    EXPECT_FALSE(TileMap::Create(3, 0, 1));
    EXPECT_FALSE(TileMap::Create(3, 2, 0));
    Ref<TileMap> map = TileMap::Create(3, 2, 2);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->_mapData.size(), 24u); // 12 cells of 2 bytes
    EXPECT_EQ(map->setTile(1, 2, 1, 0x1234), 1);
    // Cell (layer 1, x 2, y 1) is at byte 1 * 12 + (1 * 3 + 2) * 2 = 22.
    EXPECT_EQ(map->_mapData[22], 0x34);
    // The low byte comes first: 0x1234 is kept as 0x34 at byte 22 and 0x12 at byte 23.
    EXPECT_EQ(map->_mapData[23], 0x12);
    EXPECT_EQ(map->getTile(1, 2, 1), 0x1234);
    EXPECT_EQ(map->getTile(0, 3, 0), 65535);
    EXPECT_EQ(map->getTile(2, 0, 0), 65535);
    EXPECT_EQ(map->getTile(0, 0, -1), 65535);
    EXPECT_EQ(map->setTile(0, 3, 0, 5), 0);
    // A negative value is refused with 0, but one too large for 16 bits is accepted and cut to its
    // low half: 65536 + 7 leaves 7.
    EXPECT_EQ(map->setTile(0, 0, 0, -1), 0);
    EXPECT_EQ(map->setTile(0, 0, 0, 65536 + 7), 1);
    EXPECT_EQ(map->getTile(0, 0, 0), 7);
    // Setting a key again replaces its value, so the count stays at 1. Looking up an unknown key
    // gives empty text and adds no field.
    map->setMeta("name", "a");
    map->setMeta("name", "b");
    EXPECT_EQ(map->getMeta("name"), "b");
    EXPECT_EQ(map->getMeta("none"), "");
    EXPECT_EQ(map->countMetaFields(), 1);
}

TEST(TileMap, LayoutEditsAndSavingThroughTheLoaderDoNothing)
{
    Ref<TileMap> map = TileMap::Create(2, 2, 1);
    ASSERT_TRUE(map);
    map->setTile(0, 1, 1, 9);
    std::vector<uint8_t> before = map->_mapData;
    // Each of these calls answers 0 and must leave both the bytes and the layer count as they
    // were; the 9 stored above gives the comparison a cell that is not zero.
    EXPECT_EQ(map->FillRange(0, 0, 0, 2, 2, 5), 0);
    EXPECT_EQ(map->addLayer(), 0);
    EXPECT_EQ(map->insertLayer(0), 0);
    EXPECT_EQ(map->removeLayer(0), 0);
    EXPECT_EQ(map->countLayers(), 1);
    EXPECT_EQ(map->_mapData, before);
    std::string path = ::testing::TempDir() + "kx_unsaved.map";
    // A file left by an earlier run would make the check for an absent file fail.
    deleteFile(path);
    EXPECT_EQ(TileMapLoader::SaveTileMap(path, *map), 0);
    EXPECT_EQ(fileType(path), FileType::None);
}

// One layer takes 300 * 300 * 2 = 180000 bytes, already more than 16 bits can count. The last cell
// starts at byte 29 * 180000 + (299 * 300 + 299) * 2 = 5399998, the final two bytes of the
// 5400000.
TEST(TileMap, LargeSizesAreCountedIn64Bits)
{
    Ref<TileMap> map = TileMap::Create(300, 300, 30);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->_layerOffset, 180000);
    EXPECT_EQ(map->setTile(29, 299, 299, 3), 1);
    EXPECT_EQ(map->getTile(29, 299, 299), 3);
}

// The add calls number plain and animated tiles separately, while getTileInfo puts the animated
// ones after the plain ones. With 3 plain and 2 animated tiles, "water" is animated tile 0 but
// index 3, and index 5 is past the end.
TEST(TileSet, PlainThenAnimatedTilesInOneIndexSpace)
{
    Ref<TileSet> set = TileSet::Create();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(set->addTile(Tile::Create(1, 0, 0, 0, 1)), i);
    // A refused null tile takes up no index: the count further down is 4, from three tiles here
    // and one added later.
    EXPECT_EQ(set->addTile(nullptr), -1);
    Ref<AnimatedTile> water = make<AnimatedTile>();
    water->setMeta("name", box("water"));
    EXPECT_EQ(set->addAnimatedTile(water), 0);
    EXPECT_EQ(set->addAnimatedTile(make<AnimatedTile>()), 1);
    EXPECT_EQ(set->getTileInfo(0), nullptr); // not until the lookup is built
    set->_updateInternals();
    EXPECT_EQ(set->getTileInfo(3), water);
    EXPECT_EQ(set->getTileInfo(5), nullptr);
    EXPECT_EQ(set->getTileInfo(-1), nullptr);
    // A fourth plain tile pushes the animated ones up by one, but only once _updateInternals has
    // rebuilt the lookup. An index of an animated tile kept from before the rebuild then means
    // another tile.
    set->addTile(make<Tile>());
    EXPECT_EQ(set->countTiles(), 4);
    EXPECT_EQ(set->getTileInfo(3), water); // still the old lookup
    set->_updateInternals();
    EXPECT_NE(set->getTileInfo(3), water);
    EXPECT_EQ(water->getName(), "water");
    EXPECT_EQ(make<AnimatedTile>()->getName(), "");
}

// The mark depends on a non-empty "animation_name" alone: no animated tile called "waves" is in
// the set, yet tile 1 counts as animated. An index past the end answers 0.
TEST(TileSet, AnimatedTilesAreMarkedByTheirAnimationName)
{
    Ref<TileSet> set = TileSet::Create();
    Ref<Tile> plain = make<Tile>();
    Ref<Tile> animated = make<Tile>();
    animated->setMeta("animation_name", box("waves"));
    Ref<Tile> empty = make<Tile>();
    empty->setMeta("animation_name", box(""));
    set->addTile(plain);
    set->addTile(animated);
    set->addTile(empty);
    set->_updateInternals();
    EXPECT_EQ(set->tileIsAnimated(0), 0);
    EXPECT_EQ(set->tileIsAnimated(1), 1);
    EXPECT_EQ(set->tileIsAnimated(2), 0);
    EXPECT_EQ(set->tileIsAnimated(9), 0);
}

// The four sides get different values so that two swapped arguments would show.
TEST(Tile, CreateTakesSidesUpRightDownLeft)
{
    Ref<Tile> t = Tile::Create(1, 2, 3, 4, 0.5f);
    EXPECT_EQ(t->collideUp, 1);
    EXPECT_EQ(t->collideRight, 2);
    EXPECT_EQ(t->collideDown, 3);
    EXPECT_EQ(t->collideLeft, 4);
    EXPECT_EQ(t->alpha, 0.5f);
    EXPECT_EQ(t->id, 0);
    // A new tile has no metadata map at all, so counting and looking up have to cope with a null
    // one.
    EXPECT_EQ(t->meta(), nullptr);
    EXPECT_EQ(t->countMeta(), 0);
    EXPECT_EQ(t->getMeta("x"), nullptr);
    t->setMeta("x", box("1"));
    EXPECT_EQ(t->countMeta(), 1);
    EXPECT_EQ(textOf(t->getMeta("x")), "1");
}

class TileLoader : public HeadlessTest
{
protected:
    // GoogleTest makes a new fixture object for each test, so no test sees the files of another.
    TempDir _dir;
};

TEST_F(TileLoader, ReadersAreTriedInRegistrationOrder)
{
    Ref<TileSet> set = TileSet::Create();
    set->setMeta("width", "16");
    Ref<Tile> tile = Tile::Create(1, 0, 0, 1, 1.0f);
    tile->id = 7;
    set->addTile(tile);
    XmlTileSetSerializer xml;
    BinaryTileSetSerializer binary;
    ASSERT_EQ(TileMapLoader::SaveTileSet(_dir.file("set.xml"), *set, xml), 1);
    ASSERT_EQ(TileMapLoader::SaveTileSet(_dir.file("set.vt"), *set, binary), 1);
    // A file that cannot be created gives -1, as against 1 for a saved set.
    EXPECT_EQ(TileMapLoader::SaveTileSet(_dir.file("no/such/dir/set.vt"), *set, binary), -1);

    std::vector<std::string> debug;
    setDebugSink([&](const std::string& line) { debug.push_back(line); });
    EXPECT_TRUE(
        cast<XmlTileSetSerializer>(TileMapLoader::GetTilesetSerializer(_dir.file("set.xml"))));
    EXPECT_TRUE(
        cast<BinaryTileSetSerializer>(TileMapLoader::GetTilesetSerializer(_dir.file("set.vt"))));
    // The sink holds a reference to the local vector, so it must be removed before the test
    // returns.
    setDebugSink(nullptr);
    EXPECT_EQ(debug, (std::vector<std::string>{"HERE", "HERE"}));

    for (const char* name : {"set.xml", "set.vt"}) {
        Ref<TileSet> loaded = TileMapLoader::LoadTileSet(_dir.file(name));
        ASSERT_TRUE(loaded) << name;
        // The width travels as metadata: only the "width" text was set above, never m_TileWidth.
        EXPECT_EQ(loaded->getTileWidth(), 16) << name;
        ASSERT_EQ(loaded->countTiles(), 1) << name;
        EXPECT_EQ(loaded->m_Tiles[0]->id, 7) << name;
    }
    // A missing file or unknown content gives an empty reference, whereas a file that breaks off
    // midway throws.
    EXPECT_FALSE(TileMapLoader::LoadTileSet(_dir.file("none.vt")));
    EXPECT_FALSE(TileMapLoader::GetTilesetSerializer(_dir.file("none.vt")));
    // A tile-map file holds no tile set, nor a tile set a map.
    _dir.write("junk.bin", "JUNK and more junk");
    EXPECT_FALSE(TileMapLoader::LoadTileSet(_dir.file("junk.bin")));
    EXPECT_FALSE(TileMapLoader::LoadTileMap(_dir.file("set.vt")));
}

TEST_F(TileLoader, MapsLoadThroughTheBinaryReader)
{
    Ref<TileMap> map = TileMap::Create(2, 2, 1);
    map->setTile(0, 1, 1, 42);
    MemoryStream bytes;
    BinaryTileMapSerializer().Save(bytes, *map);
    Ref<TileMap> loaded = TileMapLoader::LoadTileMap(_dir.write("m.vm", bytes.text()));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->getTile(0, 1, 1), 42);
    EXPECT_FALSE(TileMapLoader::LoadTileMap(_dir.file("none.vm")));
}

TEST_F(TileLoader, AFileCutShortFailsNamingTheFile)
{
    // An empty XML tile set fails already in the binary reader, which is
    // tried first and must read two bytes of magic.
    const std::string emptyXml = _dir.write("set.xml", "");
    // The length is passed because the text contains zero bytes: without it the string would stop
    // after three characters.
    const std::string headerOnly = _dir.write("m.vm", std::string("VM\x02\x00\x01\x00\x01\x00", 8));
    try {
        TileMapLoader::LoadTileSet(emptyXml);
        // This records the failure without leaving the test, so the second case still runs.
        ADD_FAILURE() << "no failure";
    } catch (const TileReadException& e) {
        EXPECT_EQ(e.describe(),
                  "the file " + emptyXml + " is empty (the magic \"VT\" expected from byte 0)");
    }
    try {
        TileMapLoader::LoadTileMap(headerOnly);
        ADD_FAILURE() << "no failure";
    } catch (const TileReadException& e) {
        EXPECT_EQ(e.getFile(), headerOnly);
        // The header ends at byte 8 and two cells of 2 bytes should follow, hence the 4 bytes
        // expected.
        EXPECT_EQ(e.describe(), "the file " + headerOnly +
                                    " ends at byte 8, inside the 2 x 1 x 1 cells (4 bytes "
                                    "expected from byte 8)");
    }
}

} // namespace
} // namespace vt
