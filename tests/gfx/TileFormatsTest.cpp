// The binary "VM" and "VT" formats and the XML tile-set format, with the
// byte layouts written out by hand.

#include "support/Headless.h"

#include "gfx/tilemap/BinaryTileMapSerializer.h"
#include "gfx/tilemap/TileReadException.h"
#include "gfx/tilemap/XmlTileSetSerializer.h"
#include "platform/stream/Stream.h"

using namespace kxtest;

namespace vt {
namespace {

/// Little-endian bytes written by hand.
struct Bytes
{
    // Collects a file's bytes in the order of the calls; the methods return the object itself, so
    // a whole file reads as one chain. The tests feed such hand-made files to the serializers
    // through stream(), or compare them with what Save() wrote, so reader and writer are each held
    // to the layout and not merely to one another. The XML tests further down work on plain text
    // instead.
    MemoryStream s;
    Bytes& text(const std::string& t)
    {
        s.writeString(t);
        return *this;
    }
    Bytes& u16(uint16_t v)
    {
        s.writeShort(v);
        return *this;
    }
    Bytes& i32(int32_t v)
    {
        s.writeInt(v);
        return *this;
    }
    Bytes& u8(uint8_t v)
    {
        s.writeByte(v);
        return *this;
    }
    // Writes one meta-data entry: a 2-byte key length, the key, a 4-byte value length, the value.
    // The pair "a", "b" takes 2 + 1 + 4 + 1 = 8 bytes.
    Bytes& entry(const std::string& key, const std::string& value)
    {
        return u16(uint16_t(key.size())).text(key).i32(int32_t(value.size())).text(value);
    }
    /// A stream positioned at the start for reading.
    Ref<MemoryStream> stream() const { return make<MemoryStream>(s.bytes()); }
};

// --- Tile maps --------------------------------------------------------------

TEST(BinaryTileMap, ReadsTheDocumentedLayout)
{
    Bytes b;
    // The magic, then width 2, height 1 and one layer, then the two cells. The file stops there: a
    // map without a meta-data section is accepted.
    b.text("VM").u16(2).u16(1).u16(1).u16(5).u16(7);
    Ref<TileMap> map = BinaryTileMapSerializer().Load(*b.stream());
    ASSERT_TRUE(map);
    EXPECT_EQ(map->getWidth(), 2);
    EXPECT_EQ(map->getHeight(), 1);
    EXPECT_EQ(map->getTile(0, 0, 0), 5);
    // The arguments are layer, x, y.
    EXPECT_EQ(map->getTile(0, 1, 0), 7);
    EXPECT_EQ(map->countMetaFields(), 0);
    // Written again it has 2 more bytes: the empty meta-data section.
    MemoryStream out;
    EXPECT_EQ(BinaryTileMapSerializer().Save(out, *map), 0);
    // 2 + 6 + 4 = 12 bytes were read, and 14 are written because the entry count of 0 is written
    // out.
    EXPECT_EQ(out.size(), b.s.size() + 2);
}

TEST(BinaryTileMap, RoundTripsLayersRowsAndMeta)
{
    Ref<TileMap> map = TileMap::Create(3, 2, 2);
    // The value spells out its layer, row and column, so cells written in a wrong order would show
    // in the byte comparison.
    for (int l = 0; l < 2; ++l)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                map->setTile(l, x, y, 1000 * l + 10 * y + x);
    // Set in reverse of the key order, so the expected bytes below prove the sorting.
    map->setMeta("zone", "start");
    map->setMeta("author", "me");
    MemoryStream out;
    BinaryTileMapSerializer().Save(out, *map);
    Bytes expected;
    expected.text("VM").u16(3).u16(2).u16(2);
    for (int l = 0; l < 2; ++l)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                expected.u16(uint16_t(1000 * l + 10 * y + x));
    expected.u16(2).entry("author", "me").entry("zone", "start"); // key order
    EXPECT_EQ(out.bytes(), expected.s.bytes());
    // Writing left the position at the end; the reader starts from the current one.
    out.seek(0);
    Ref<TileMap> back = BinaryTileMapSerializer().Load(out);
    ASSERT_TRUE(back);
    // Layer 1, x = 2, y = 1: 1000 + 10 + 2.
    EXPECT_EQ(back->getTile(1, 2, 1), 1012);
    EXPECT_EQ(back->getMeta("zone"), "start");
}

TEST(BinaryTileMap, DeclinesOtherFilesAndEmptyMaps)
{
    // A wrong magic gives null and no exception, unlike a file that breaks off.
    EXPECT_FALSE(BinaryTileMapSerializer().Load(*Bytes().text("VT").u16(1).u16(1).u16(1).stream()));
    // The magic is right, but a width of 0 makes the map empty, which gives null as well.
    EXPECT_FALSE(BinaryTileMapSerializer().Load(*Bytes().text("VM").u16(0).u16(4).u16(1).stream()));
}

TEST(BinaryTileMap, ShortFilesFailAsReadFailures)
{
    // One file for each part of the layout in which it can break off.
    std::vector<Bytes> cases(4);
    cases[0].text("V");                                                      // inside the magic
    cases[1].text("VM").u16(2);                                              // inside the header
    cases[2].text("VM").u16(2).u16(1).u16(1).u16(5);                         // inside the cells
    cases[3].text("VM").u16(1).u16(1).u16(1).u16(5).u16(1).u16(3).text("k"); // inside the meta
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_THROW(BinaryTileMapSerializer().Load(*cases[i].stream()), StreamReadException) << i;
}

TEST(BinaryTileMap, HugeOrNegativeLengthsFailBeforeAllocating)
{
    // 65535^3 cells would be far beyond memory: refused from the header.
    Bytes huge;
    huge.text("VM").u16(65535).u16(65535).u16(65535).u16(1);
    EXPECT_THROW(BinaryTileMapSerializer().Load(*huge.stream()), StreamReadException);
    Bytes negative;
    // A length is read as a signed number, so -4 has to be refused before it is used as a size.
    negative.text("VM").u16(1).u16(1).u16(1).u16(5).u16(1).u16(1).text("k").i32(-4);
    EXPECT_THROW(BinaryTileMapSerializer().Load(*negative.stream()), StreamReadException);
    Bytes longValue;
    // The largest positive length, with no byte of the value behind it.
    longValue.text("VM").u16(1).u16(1).u16(1).u16(5).u16(1).u16(1).text("k").i32(0x7FFFFFFF);
    EXPECT_THROW(BinaryTileMapSerializer().Load(*longValue.stream()), StreamReadException);
}

// --- Files cut short or promising too much ----------------------------------

Bytes& tileRecord(Bytes& b, int32_t id, uint8_t alpha);

TEST(BinaryTileFormats, AFileCutShortSaysWhatWasExpectedAndWhereItEnds)
{
    // What a line before the read failure says of each; the loader puts the
    // file's name in place of "the stream".
    struct Case
    {
        const char* name;
        // Chooses the serializer: true for "VT" data, false for "VM".
        bool tileSet;
        Bytes bytes;
        std::string said;
    };
    // Builds a finished Bytes inside an expression: the chained methods return a reference, while
    // the cases need a value of their own.
    auto bytes = [](auto fill) {
        Bytes b;
        fill(b);
        return b;
    };
    std::vector<Case> cases;
    cases.push_back({"an empty map", false, Bytes(),
                     "the stream is empty (the magic \"VM\" expected from byte 0)"});
    cases.push_back({"one byte of the magic", false, bytes([](Bytes& b) { b.text("V"); }),
                     "the stream ends at byte 1, inside the magic \"VM\" (2 bytes expected from "
                     "byte 0)"});
    // Magic and width fill bytes 0 to 3, so the height starts at 4 and one of its two bytes is
    // there.
    cases.push_back({"inside the header", false, bytes([](Bytes& b) { b.text("VM").u16(2).u8(1); }),
                     "the stream ends at byte 5, inside the height (2 bytes expected from byte "
                     "4)"});
    // 3 * 2 * 2 cells of 2 bytes each make the 24 bytes missing after the 8-byte header.
    cases.push_back({"the header alone", false,
                     bytes([](Bytes& b) { b.text("VM").u16(3).u16(2).u16(2); }),
                     "the stream ends at byte 8, inside the 3 x 2 x 2 cells (24 bytes expected "
                     "from byte 8)"});
    cases.push_back({"more cells announced than there are", false,
                     bytes([](Bytes& b) { b.text("VM").u16(65535).u16(65535).u16(65535).u16(1); }),
                     "the stream ends at byte 10, inside the 65535 x 65535 x 65535 cells "
                     "(562924184010750 bytes expected from byte 8)"});
    // 8 bytes of header, 2 of cell and 2 of entry count make 12. The first entry takes 8 and the
    // next key length 2, so the key would start at byte 22.
    cases.push_back({"inside a map's meta entry", false, bytes([](Bytes& b) {
                         b.text("VM").u16(1).u16(1).u16(1).u16(5).u16(2).entry("a", "b").u16(3);
                     }),
                     "the stream ends at byte 22, inside the key of meta-data entry 2 of 2 (3 "
                     "bytes expected from byte 22)"});
    // The value's length sits at bytes 15 to 18, so the value itself would start at 19.
    cases.push_back({"a negative value length", false, bytes([](Bytes& b) {
                         b.text("VM").u16(1).u16(1).u16(1).u16(5).u16(1).u16(1).text("k").i32(-4);
                     }),
                     "the stream gives the value of meta-data entry 1 of 1 (from byte 19) a "
                     "negative length, -4"});
    cases.push_back({"an empty tile set", true, Bytes(),
                     "the stream is empty (the magic \"VT\" expected from byte 0)"});
    cases.push_back({"a tile set's magic alone", true, bytes([](Bytes& b) { b.text("VT"); }),
                     "the stream ends at byte 2, inside the tile count (2 bytes expected from byte "
                     "2)"});
    // 6 bytes of header, 11 for the first record and 4 for the second id: the up flag is due at
    // byte 21.
    cases.push_back({"inside a tile record", true,
                     bytes([](Bytes& b) { tileRecord(b.text("VT").u16(3).u16(0), 1, 255).i32(2); }),
                     "the stream ends at byte 21, inside the up flag of tile record 2 of 3 (1 byte "
                     "expected from byte 21)"});
    // The value starts at byte 24 and five of its 400 bytes follow, so the stream ends at 29. The
    // message gives where the value starts as well as where the data stops.
    cases.push_back({"inside a tile's meta entry", true, bytes([](Bytes& b) {
                         b.text("VT").u16(1).u16(0).i32(1).u8(0).u8(0).u8(0).u8(0).u8(255);
                         b.u16(1).u16(1).text("k").i32(400).text("short");
                     }),
                     "the stream ends at byte 29, inside the value of meta-data entry 1 of 1 of "
                     "tile record 1 of 1 (400 bytes expected from byte 24)"});
    // With no tiles the meta section follows the 6-byte header directly: 2 bytes of count and 13
    // for the "width" entry end at 21.
    cases.push_back({"inside the tile set's meta section", true, bytes([](Bytes& b) {
                         b.text("VT").u16(0).u16(0).u16(2).entry("width", "16");
                     }),
                     "the stream ends at byte 21, inside the key length of meta-data entry 2 of 2 "
                     "(2 bytes expected from byte 21)"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            if (c.tileSet)
                BinaryTileSetSerializer().Load(*c.bytes.stream());
            else
                BinaryTileMapSerializer().Load(*c.bytes.stream());
            // Reached only when Load() returned; each of these files must throw.
            ADD_FAILURE() << "no failure";
        } catch (const TileReadException& e) {
            EXPECT_STREQ(e.what(), "Error reading from stream"); // the stream's own failure
            // The detail is in describe(), while what() keeps the general text. The short-file
            // tests catch the same failures as StreamReadException.
            EXPECT_EQ(e.describe(), c.said);
        }
    }
}

// --- Binary tile sets -------------------------------------------------------

Bytes& tileRecord(Bytes& b, int32_t id, uint8_t alpha)
{
    // Eleven bytes: the id in 4, the flags up, right, down and left, the alpha byte, and a 2-byte
    // count of meta-data entries, here 0.
    return b.i32(id).u8(1).u8(0).u8(1).u8(0).u8(alpha).u16(0);
}

TEST(BinaryTileSet, ReadsTheDocumentedLayout)
{
    Bytes b;
    // Two tiles, and no animated tiles.
    b.text("VT").u16(2).u16(0);
    b.i32(12).u8(1).u8(0).u8(0).u8(1).u8(255).u16(1).entry("kind", "grass");
    tileRecord(b, 3, 51);
    b.u16(2).entry("height", "16").entry("width", "16");
    Ref<TileSet> set = BinaryTileSetSerializer().Load(*b.stream());
    ASSERT_TRUE(set);
    // Fatal on a mismatch, because the lines below index into the list.
    ASSERT_EQ(set->countTiles(), 2);
    const Tile& t = *set->m_Tiles[0];
    EXPECT_EQ(t.id, 12);
    EXPECT_EQ((std::vector<int>{t.collideUp, t.collideRight, t.collideDown, t.collideLeft}),
              (std::vector<int>{1, 0, 0, 1}));
    EXPECT_EQ(t.alpha, 1.0f);
    EXPECT_EQ(textOf(t.getMeta("kind")), "grass");
    // The alpha byte is a share of 255: 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(set->m_Tiles[1]->alpha, 0.2f);
    // The header has no field for the size; it comes from the "width" and "height" entries of the
    // meta data.
    EXPECT_EQ(set->getTileWidth(), 16);
    EXPECT_EQ(set->getTileHeight(), 16);
    EXPECT_EQ(set->_tileCount, 0); // the lookup is the tile-set resource's job
}

TEST(BinaryTileSet, ShortFilesEndTheTileListEarly)
{
    Bytes b;
    // Four tiles are announced and three records follow.
    b.text("VT").u16(4).u16(0);
    for (int i = 0; i < 3; ++i)
        tileRecord(b, i, 255);
    Ref<TileSet> set = BinaryTileSetSerializer().Load(*b.stream());
    ASSERT_TRUE(set);
    // The data ends exactly between two records, so the tiles read so far are returned and the
    // missing meta section counts as empty.
    EXPECT_EQ(set->countTiles(), 3);
    EXPECT_EQ(set->countMetaFields(), 0);
    EXPECT_EQ(set->getTileWidth(), 0);
    Bytes cut;
    // Here the data ends inside a record, after the up flag, and that is a failure rather than an
    // early end.
    cut.text("VT").u16(1).u16(0).i32(5).u8(1);
    EXPECT_THROW(BinaryTileSetSerializer().Load(*cut.stream()), StreamReadException);
}

TEST(BinaryTileSet, WritesCountsTilesAndMetaButNoAnimatedRecords)
{
    Ref<TileSet> set = TileSet::Create();
    // The order is up, right, down, left, then alpha.
    Ref<Tile> t = Tile::Create(0, 1, 0, 1, 0.5f);
    t->id = 9;
    t->setMeta("b", box("2"));
    t->setMeta("a", box("1"));
    set->addTile(t);
    set->addAnimatedTile(make<AnimatedTile>());
    set->addAnimatedTile(make<AnimatedTile>());
    set->setMeta("width", "8");
    MemoryStream out;
    EXPECT_EQ(BinaryTileSetSerializer().Save(out, *set), 0);
    Bytes expected;
    // The header counts both animated tiles, though no record for them follows.
    expected.text("VT").u16(1).u16(2);
    // 0.5 * 255 = 127.5 is written as 127. The entries come out as "a", "b" although "b" was set
    // first.
    expected.i32(9).u8(0).u8(1).u8(0).u8(1).u8(127).u16(2).entry("a", "1").entry("b", "2");
    expected.u16(1).entry("width", "8");
    EXPECT_EQ(out.bytes(), expected.s.bytes());
    out.seek(0);
    Ref<TileSet> back = BinaryTileSetSerializer().Load(out);
    // The reader does not look for the two announced records. It goes straight on to the meta
    // data, which is why the width below is still found.
    EXPECT_EQ(back->countAnimatedTiles(), 0);
    EXPECT_EQ(back->getTileWidth(), 8);
}

TEST(BinaryTileSet, EveryAlphaByteSurvivesARoundTrip)
{
    Ref<TileSet> set = TileSet::Create();
    for (int a = 0; a < 256; ++a) {
        Bytes b;
        b.text("VT").u16(1).u16(0);
        tileRecord(b, 0, uint8_t(a));
        // The set is reused, so the previous tile must go or the saved file would hold more than
        // one record.
        set->m_Tiles.clear();
        set->addTile(BinaryTileSetSerializer().Load(*b.stream())->m_Tiles[0]);
        MemoryStream out;
        BinaryTileSetSerializer().Save(out, *set);
        // 6 bytes of header, then 4 of id and 4 flags within the record, put the alpha at byte 14.
        // A byte becomes a fraction and then a byte again, and a product just below the whole
        // number must not come out one too small.
        EXPECT_EQ(out.bytes()[6 + 8], a);
    }
}

TEST(BinaryTileSet, DeclinesAnXmlFile)
{
    // Begins with "<?" where the magic is expected, so the binary reader gives null without
    // throwing.
    Ref<MemoryStream> xml = make<MemoryStream>(std::string("<?xml version=\"1.0\"?><Tileset/>"));
    EXPECT_FALSE(BinaryTileSetSerializer().Load(*xml));
}

// --- XML tile sets ----------------------------------------------------------

Ref<TileSet> xmlSet(const std::string& text)
{
    MemoryStream s(text);
    return XmlTileSetSerializer().Load(s);
}

TEST(XmlTileSet, ReadsInfoTilesAndAnimatedTilesUnderAnyRoot)
{
    // The input strays from the usual names and order on purpose: the root, the tile elements and
    // the animations have names of their own, and Info comes last. What counts is the section an
    // element stands in.
    Ref<TileSet> set =
        xmlSet("<Other>\n"
               "  <Tiles>\n"
               "    <Tile id=\"7\"/>\n"
               "    <Block id=\"2\" cleft=\"1\" cup=\"257\" cdown=\"1\" cright=\"0\" "
               "alpha=\"0.5\" sound=\"thud\"/>\n"
               "  </Tiles>\n"
               "  <AnimatedTiles>\n"
               "    <Water name=\"water\" loop=\"True\">\n"
               "      <Frame tile=\"3\" time=\"100\"/><Pause/>\n"
               "      <Frame tile=\"4\" time=\"150\"/>\n"
               "    </Water>\n"
               "    <Lava loop=\"true\"><Frame/></Lava>\n"
               "  </AnimatedTiles>\n"
               "  <Info><width>16</width><height>16</height><name>hills</name></Info>\n"
               "  <Ignored/>\n"
               "</Other>\n");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->getTileWidth(), 16);
    EXPECT_EQ(set->getTileHeight(), 16);
    EXPECT_EQ(set->getMeta("name"), "hills");
    ASSERT_EQ(set->countTiles(), 2);
    const Tile& plain = *set->m_Tiles[0];
    EXPECT_EQ(plain.id, 7);
    // Flags that are left out read as 0; the sum checks all four at once.
    EXPECT_EQ(plain.collideLeft + plain.collideUp + plain.collideDown + plain.collideRight, 0);
    EXPECT_EQ(plain.alpha, 1.0f);
    // The id is a field of the tile and does not turn up among its meta data.
    EXPECT_EQ(plain.countMeta(), 0);
    const Tile& block = *set->m_Tiles[1];
    EXPECT_EQ(block.id, 2);
    EXPECT_EQ(block.collideLeft, 1);
    EXPECT_EQ(block.collideUp, 1); // low 8 bits of 257
    EXPECT_EQ(block.collideDown, 1);
    EXPECT_EQ(block.alpha, 0.5f);
    // "sound" is not one of the tile's own attributes, so it is the one that becomes meta data.
    EXPECT_EQ(block.countMeta(), 1);
    EXPECT_EQ(textOf(block.getMeta("sound")), "thud");
    ASSERT_EQ(set->countAnimatedTiles(), 2);
    const AnimatedTile& water = *set->m_AnimatedTiles[0];
    EXPECT_EQ(water.getName(), "water");
    EXPECT_EQ(water.isLooped, 0); // "True" is not "true"
    // <Pause/> adds no entry, so tiles and times stay paired by index. Both lists hold the
    // attribute text unconverted.
    EXPECT_EQ(water.m_TileList, (std::vector<std::string>{"3", "4"}));
    EXPECT_EQ(water.m_TimerList, (std::vector<std::string>{"100", "150"}));
    const AnimatedTile& lava = *set->m_AnimatedTiles[1];
    EXPECT_EQ(lava.isLooped, 1);
    EXPECT_EQ(lava.getName(), "");
    // A frame without attributes still takes a place in the list, as an empty string.
    EXPECT_EQ(lava.m_TileList, (std::vector<std::string>{""}));
    // The lookup is built: animated tiles follow the plain ones.
    EXPECT_EQ(set->getTileInfo(2).get(), set->m_AnimatedTiles[0].get());
}

TEST(XmlTileSet, NotWellFormedOrEmptyGivesNull)
{
    EXPECT_FALSE(xmlSet("<Tileset><Tiles></Tileset>"));
    EXPECT_FALSE(xmlSet(""));
    EXPECT_FALSE(xmlSet("just text"));
}

// Cut anywhere after its first element opens, a document fails as a binary
// file cut short does, saying where it ends; a fault inside a whole one
// (a closing tag naming another element) still gives Null.
TEST(XmlTileSet, ADocumentCutShortFailsSayingWhereItEnds)
{
    // Every cut below is a prefix of this document, and the whole of it must load, so a failure
    // comes from the cut alone.
    const std::string whole =
        "<?xml version=\"1.0\"?>\n<Tileset>\n<Info><width>16</width>"
        "</Info>\n<Tiles>\n<Tile id=\"0\" cup=\"1\"/>\n</Tiles>\n</Tileset>\n";
    const auto at = [&](const std::string& text) { return whole.find(text); };
    const struct
    {
        // How many bytes are kept; as the stream holds nothing more, it is also the end position
        // in the message.
        size_t cut;
        // The innermost element still open at the cut. A half-written opening tag does not count
        // yet, so a cut in "<width>" names <Info>. A half-written closing tag already counts as
        // closed, so a cut in "</Tiles>" names <Tileset>.
        std::string inside;
    } cases[] = {
        {at("<width>") + 3, "the element <Info>"},
        {at("16</width>") + 1, "the element <width>"},
        {at("<Tile ") + 8, "the element <Tiles>"},
        {at("cup=\"1\"") + 5, "the element <Tiles>"},
        {at("</Tiles>") + 4, "the element <Tileset>"},
        {at("</Tileset>") + 4, "its last element"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(whole.substr(0, c.cut));
        MemoryStream s(whole.substr(0, c.cut));
        try {
            XmlTileSetSerializer().Load(s);
            ADD_FAILURE() << "read whole";
        } catch (const TileReadException& e) {
            EXPECT_STREQ(e.what(), "Error reading from stream");
            EXPECT_EQ(e.describe(), "the stream ends at byte " + std::to_string(c.cut) +
                                        ", inside " + c.inside + ", before the document is closed");
        }
    }
    EXPECT_TRUE(xmlSet(whole));
    EXPECT_FALSE(xmlSet("<Tileset><Tiles></Tileset>"));
    // This one also ends with an open element, but the mismatched closing tag comes earlier and
    // decides the result: null, not an exception.
    EXPECT_FALSE(xmlSet("<Tileset><Tiles></Tileset><Tiles>"));
}

TEST(XmlTileSet, TextIsTakenAsItIsAndNoEntityIsExpanded)
{
    // Lines are joined with nothing between them; an external entity is never read.
    TempDir dir;
    // A real file with known content, so that an expanded entity would show up in the meta data.
    std::string secret = dir.write("secret.txt", "SECRET");
    Ref<TileSet> set = xmlSet("<?xml version=\"1.0\"?>\n"
                              "<!DOCTYPE Tileset [ <!ENTITY leak SYSTEM \"file://" +
                              secret +
                              "\"> ]>\n"
                              "<Tileset><Info><note>two\nlines</note><leak>&leak;</leak></Info>"
                              "</Tileset>");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->getMeta("note"), "twolines");
    // Whatever the unexpanded reference leaves as the value is left open; only the file's content
    // must be absent.
    EXPECT_EQ(set->getMeta("leak").find("SECRET"), std::string::npos);
}

Ref<TileSet> savedAndRead(const TileSet& set)
{
    MemoryStream out;
    XmlTileSetSerializer().Save(out, set);
    // A second stream over the written text, which starts reading at its beginning.
    MemoryStream in(out.text());
    return XmlTileSetSerializer().Load(in);
}

TEST(XmlTileSet, EveryMetaByteSizeAndAlphaSurvivesAWriteAndARead)
{
    Ref<TileSet> set = TileSet::Create();
    std::string everyByte;
    // Starts at 1, so the value holds every byte except zero.
    for (int b = 1; b < 256; ++b)
        everyByte += char(b);
    set->setMeta("all", everyByte);
    set->setMeta("width", "16");
    Ref<TileSet> back = savedAndRead(*set);
    ASSERT_TRUE(back);
    // Plain line breaks in a text are dropped on reading, so equality here means that the writer
    // carries bytes 10 and 13 in some other form, along with markup characters such as < and &.
    EXPECT_EQ(back->getMeta("all"), everyByte);
    EXPECT_EQ(back->getTileWidth(), 16);

    // A value split across lines, and a later Info whose width is empty: the
    // size read first stays, and so does the meta that says it.
    Ref<TileSet> twoInfos =
        xmlSet("<Tileset><Info><width>16</width><note>one\r\ntwo</note>"
               "</Info><Info><width></width><height>8</height></Info>"
               "<Tiles><Tile id=\"1\" alpha=\"" +
               std::string(40, '9') + "\"/><Tile id=\"2\" alpha=\"-3\"/></Tiles></Tileset>");
    ASSERT_TRUE(twoInfos);
    // The carriage return goes together with the line feed.
    EXPECT_EQ(twoInfos->getMeta("note"), "onetwo");
    EXPECT_EQ(twoInfos->getTileWidth(), 16);
    // The empty <width> of the second Info must not overwrite the entry: the meta data is what
    // gets saved, so the size would be lost on the next read.
    EXPECT_EQ(twoInfos->getMeta("width"), "16");
    EXPECT_EQ(twoInfos->m_Tiles[0]->alpha, 1.0f) << "beyond the float range: clamped";
    // Below the range of 0 to 1, so it is raised to 0.
    EXPECT_EQ(twoInfos->m_Tiles[1]->alpha, 0.0f);
    Ref<TileSet> reloaded = savedAndRead(*twoInfos);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->getTileWidth(), 16);
    // The height came from the second Info and the width from the first; both are kept through the
    // save.
    EXPECT_EQ(reloaded->getTileHeight(), 8);
    EXPECT_EQ(reloaded->m_Tiles[0]->alpha, 1.0f);
}

TEST(XmlTileSet, AMetaKeyNoElementCanBeNamedFailsTheSave)
{
    // An element name in another encoding reads as bytes that, one
    // character each, make no name: the save says so instead of writing a
    // document that reads back as nothing.
    Ref<TileSet> read = xmlSet("<?xml version=\"1.0\" encoding=\"ISO-8859-5\"?>"
                               "<Tileset><Info><\xff\xf1name>x</\xff\xf1name></Info></Tileset>");
    ASSERT_TRUE(read);
    // The first key is the two letters of the document above in UTF-8. Taken one character per
    // byte, 0x9F is a control character, which no XML name may hold. "2d" starts with a digit and
    // "a b" contains a space.
    for (const std::string& key :
         {std::string("\xd1\x9f\xd1\x91name"), std::string("2d"), std::string("a b")}) {
        Ref<TileSet> set = TileSet::Create();
        set->setMeta(key, "x");
        MemoryStream out;
        EXPECT_EQ(XmlTileSetSerializer().Save(out, *set), -1) << key;
        // The refusal comes before any output, so no half-written document is left in the stream.
        EXPECT_EQ(out.text(), "") << key;
    }
    // The key as the reader itself stored it is refused too, so a set that loaded is not always
    // one that can be saved.
    EXPECT_EQ(XmlTileSetSerializer().Save(*std::make_unique<MemoryStream>(), *read), -1);
}

TEST(XmlTileSet, MalformedDocumentsSayNothingOnStandardError)
{
    ::testing::internal::CaptureStderr();
    // These bytes are not valid UTF-8, although the declaration says so.
    EXPECT_FALSE(xmlSet("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xff\xfe\x80</a>"));
    EXPECT_FALSE(xmlSet("<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><a/>"));
    EXPECT_FALSE(xmlSet("<a><b></a>"));
    // Null is the whole report. The capture starts before the first load, so a message from any of
    // the three would show here.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(XmlTileSet, WriterKeepsMetaTilesAndOrderButNoTileMetaOrAnimations)
{
    Ref<TileSet> set = TileSet::Create();
    set->setMeta("width", "16");
    set->setMeta("height", "8");
    for (int i = 0; i < 3; ++i) {
        // A different flag is set in each tile while left is always 1, so swapped attributes would
        // show. The alphas 0.25, 0.5 and 0.75 are exact in binary, which lets them be compared
        // with == after passing through text.
        Ref<Tile> t = Tile::Create(uint8_t(i == 0), uint8_t(i == 1), uint8_t(i == 2), 1,
                                   0.25f * float(i + 1));
        t->id = 10 + i;
        // Present so that its absence after the round trip shows that tile meta data is not
        // written.
        t->setMeta("sound", box("x"));
        set->addTile(t);
    }
    set->addAnimatedTile(make<AnimatedTile>());
    MemoryStream out;
    EXPECT_EQ(XmlTileSetSerializer().Save(out, *set), 0);
    std::string text = out.text();
    EXPECT_NE(text.find("<Tileset>"), std::string::npos);
    // Tile 10 has up and left set. The attributes run left, up, down, right, another order than
    // the arguments of Tile::Create.
    EXPECT_NE(text.find("<Tile id=\"10\" cleft=\"1\" cup=\"1\" cdown=\"0\" cright=\"0\" "
                        "alpha=\"0.25\"/>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\n  <Info>"), std::string::npos); // indented
    // The same stream is read back, so it has to be rewound first.
    out.seek(0);
    Ref<TileSet> back = XmlTileSetSerializer().Load(out);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getTileWidth(), 16);
    EXPECT_EQ(back->getTileHeight(), 8);
    ASSERT_EQ(back->countTiles(), 3);
    for (int i = 0; i < 3; ++i) {
        const Tile& t = *back->m_Tiles[size_t(i)];
        EXPECT_EQ(t.id, 10 + i);
        EXPECT_EQ(t.alpha, 0.25f * float(i + 1));
        EXPECT_EQ((std::vector<int>{t.collideUp, t.collideRight, t.collideDown, t.collideLeft}),
                  (std::vector<int>{i == 0, i == 1, i == 2, 1}));
        EXPECT_EQ(t.countMeta(), 0);
    }
    // The animated tile added above was left out by the writer, though Save() still returned 0.
    EXPECT_EQ(back->countAnimatedTiles(), 0);
}

} // namespace
} // namespace vt
