#include "gfx/tilemap/XmlTileSetSerializer.h"

#include "gfx/tilemap/TileReadException.h"
#include "platform/stream/Stream.h"
#include "platform/text/Text.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <cstring>

namespace vt {

namespace {

// Meta texts are bytes (any of 1 to 255), one byte a character. Documents
// carry them as the characters U+0020 to U+00FF (and tab), written in an
// ISO-8859-1 document and read back to the same bytes. The other control
// bytes are no XML characters at all, and a read joins lines, so they travel
// as the private-use characters U+E001 to U+E01F. A character beyond U+00FF
// (a hand-written UTF-8 file) keeps its UTF-8 bytes.
constexpr unsigned char kPrivateLead = 0xEE, kPrivateSecond = 0x80;

bool isCarriedPrivately(unsigned char c)
{
    return c > 0 && c < 0x20 && c != '\t';
}

std::string bytesToUtf8(const std::string& bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (isCarriedPrivately(c)) {
            out += char(kPrivateLead);
            out += char(kPrivateSecond);
            out += char(0x80 | c);
        } else if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string utf8ToBytes(const char* text)
{
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (p[0] == kPrivateLead && p[1] == kPrivateSecond && isCarriedPrivately(p[2] ^ 0x80) &&
            (p[2] & 0xC0) == 0x80) {
            out += char(p[2] ^ 0x80);
            p += 2;
        } else if ((p[0] == 0xC2 || p[0] == 0xC3) && (p[1] & 0xC0) == 0x80) {
            out += char(((p[0] & 0x03) << 6) | (p[1] & 0x3F));
            ++p;
        } else {
            out += char(*p);
        }
    }
    return out;
}

std::string nameOf(const xmlNode* node)
{
    return utf8ToBytes(reinterpret_cast<const char*>(node->name));
}

std::string textContent(const xmlNode* node)
{
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? utf8ToBytes(reinterpret_cast<const char*>(content)) : "";
    xmlFree(content);
    return text;
}

/// The attribute's value; `present` tells an absent one from an empty one.
std::string attribute(const xmlNode* node, const char* name, bool* present = nullptr)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (present)
        *present = value != nullptr;
    std::string text = value ? utf8ToBytes(reinterpret_cast<const char*>(value)) : "";
    xmlFree(value);
    return text;
}

bool isElement(const xmlNode* node)
{
    return node->type == XML_ELEMENT_NODE;
}

uint8_t flag(const xmlNode* node, const char* name)
{
    return uint8_t(textToInt(attribute(node, name)));
}

Ref<Tile> readTile(const XmlTileSetSerializer& reader, const xmlNode* node)
{
    Ref<Tile> tile = Tile::Create(flag(node, "cup"), flag(node, "cright"), flag(node, "cdown"),
                                  flag(node, "cleft"), 1.0f);
    tile->id = int(textToInt(attribute(node, "id")));
    bool hasAlpha = false;
    std::string alpha = attribute(node, "alpha", &hasAlpha);
    if (hasAlpha) {
        // Clamped: a number beyond the float range would read as infinity,
        // which no tile can draw and no writer can write back.
        float a = float(textToFloat(alpha));
        tile->alpha = a >= 0.0f ? (a <= 1.0f ? a : 1.0f) : 0.0f;
    }
    for (const xmlAttr* a = node->properties; a; a = a->next) {
        std::string name = reinterpret_cast<const char*>(a->name);
        if (reader.isMetaField(name))
            tile->setMeta(name, box(attribute(node, name.c_str())));
    }
    return tile;
}

Ref<AnimatedTile> readAnimatedTile(const xmlNode* node)
{
    Ref<AnimatedTile> tile = make<AnimatedTile>();
    tile->setMeta("name", box(attribute(node, "name")));
    tile->isLooped = attribute(node, "loop") == "true";
    for (const xmlNode* frame = node->children; frame; frame = frame->next) {
        if (!isElement(frame) || nameOf(frame) != "Frame")
            continue;
        tile->m_TileList.push_back(attribute(frame, "tile"));
        tile->m_TimerList.push_back(attribute(frame, "time"));
    }
    return tile;
}

void readSection(const XmlTileSetSerializer& reader, const xmlNode* section, TileSet& tileSet)
{
    std::string name = nameOf(section);
    for (const xmlNode* child = section->children; child; child = child->next) {
        if (!isElement(child))
            continue;
        if (name == "Info")
            tileSet.setMeta(nameOf(child), textContent(child));
        else if (name == "Tiles")
            tileSet.addTile(readTile(reader, child));
        else if (name == "AnimatedTiles")
            tileSet.addAnimatedTile(readAnimatedTile(child));
    }
    // An empty size keeps the size read before; the meta says it too, so the
    // size survives a write (which writes the meta) and a read.
    if (!tileSet.getMeta("width").empty())
        tileSet.m_TileWidth = int(textToInt(tileSet.getMeta("width")));
    else if (tileSet.m_TileWidth != 0)
        tileSet.setMeta("width", intToText(tileSet.m_TileWidth));
    if (!tileSet.getMeta("height").empty())
        tileSet.m_TileHeight = int(textToInt(tileSet.getMeta("height")));
    else if (tileSet.m_TileHeight != 0)
        tileSet.setMeta("height", intToText(tileSet.m_TileHeight));
}

/// Lines joined with nothing between them: "\n" and "\r\n" dropped, as a
/// line-by-line read of the stream gives them.
std::string joinedLines(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n')
            continue;
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] == '\n'))
            continue;
        out += bytes[i];
    }
    return out;
}

/// Where the parse failed, as its errors say; nothing reaches standard error.
struct ParseFailure
{
    int errors = 0;
    int firstCode = 0;
    int firstColumn = 0;  ///< the document is read as one line
    std::string unclosed; ///< the innermost element still open at the end, if any

    /// The first error lies past the end of the text: the text ran out inside
    /// the document. A closing tag naming another element is a fault in it,
    /// wherever it stands.
    [[nodiscard]] bool ranOut(size_t length) const
    {
        return errors > 0 && firstColumn > int64_t(length) &&
               firstCode != XML_ERR_TAG_NAME_MISMATCH;
    }
};

void noteXmlError(void* context, xmlErrorPtr error)
{
    auto* failure = static_cast<ParseFailure*>(context);
    if (!error)
        return;
    if (failure->errors++ == 0) {
        failure->firstCode = error->code;
        failure->firstColumn = error->int2;
    }
    if (error->code == XML_ERR_TAG_NOT_FINISHED && error->str1 && failure->unclosed.empty())
        failure->unclosed = error->str1;
}
void ignoreXmlMessage(void*, const char*, ...) {}

/// A document the parser ran out of before it closed: the file was cut
/// short, which is told like a binary file cut short, saying where it ends.
[[noreturn]] void throwCutShort(const ParseFailure& failure, int64_t fileSize)
{
    throw TileReadException::endsInside(failure.unclosed.empty()
                                            ? std::string("its last element")
                                            : "the element <" + failure.unclosed + ">",
                                        fileSize);
}

int writeToStream(void* context, const char* buffer, int len)
{
    size_t n = static_cast<Stream*>(context)->write(buffer, size_t(len));
    return n == size_t(len) ? len : -1;
}

int closeNothing(void*)
{
    return 0; // the stream belongs to the caller
}

const xmlChar* xml(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

} // namespace

uint8_t XmlTileSetSerializer::isMetaField(const std::string& name) const
{
    for (const char* own : {"cleft", "cright", "cup", "cdown", "alpha", "id"})
        if (name == own)
            return 0;
    return 1;
}

Ref<TileSet> XmlTileSetSerializer::Load(Stream& stream)
{
    const std::string raw = stream.readAll();
    std::string bytes = joinedLines(raw);
    // No network, no external DTD, entities left unexpanded, and no
    // complaints on the standard error stream (the handlers are this
    // thread's, put back after the parse).
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    ParseFailure failure;
    xmlSetStructuredErrorFunc(&failure, noteXmlError);
    xmlSetGenericErrorFunc(nullptr, ignoreXmlMessage);
    xmlDocPtr doc = xmlReadMemory(bytes.data(), int(bytes.size()), nullptr, nullptr, options);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlSetGenericErrorFunc(nullptr, nullptr);
    if (!doc && startsWith(bytes, "<") && failure.ranOut(bytes.size()))
        throwCutShort(failure, int64_t(raw.size()));
    if (!doc)
        return nullptr;
    const xmlNode* root = xmlDocGetRootElement(doc);
    if (!root) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    Ref<TileSet> tileSet = TileSet::Create();
    for (const xmlNode* child = root->children; child; child = child->next)
        if (isElement(child))
            readSection(*this, child, *tileSet);
    xmlFreeDoc(doc);
    tileSet->_updateInternals();
    return tileSet;
}

int XmlTileSetSerializer::Save(Stream& stream, const TileSet& tileSet)
{
    // Meta keys become element names: a key no element can be named (read
    // from a document in another encoding, say) would write a document that
    // reads back as nothing, so the save fails first and writes nothing.
    for (const auto& entry : tileSet.metaData())
        if (xmlValidateName(xml(bytesToUtf8(entry.first).c_str()), 0) != 0)
            return -1;
    xmlDocPtr doc = xmlNewDoc(xml("1.0"));
    xmlNodePtr root = xmlNewNode(nullptr, xml("Tileset"));
    xmlDocSetRootElement(doc, root);
    xmlNodePtr info = xmlNewChild(root, nullptr, xml("Info"), nullptr);
    for (const auto& [key, value] : tileSet.metaData())
        xmlNewTextChild(info, nullptr, xml(bytesToUtf8(key).c_str()),
                        xml(bytesToUtf8(value).c_str()));
    xmlNodePtr tiles = xmlNewChild(root, nullptr, xml("Tiles"), nullptr);
    for (const Ref<Tile>& tile : tileSet.m_Tiles) {
        xmlNodePtr node = xmlNewChild(tiles, nullptr, xml("Tile"), nullptr);
        xmlNewProp(node, xml("id"), xml(intToText(tile->id).c_str()));
        xmlNewProp(node, xml("cleft"), xml(intToText(tile->collideLeft).c_str()));
        xmlNewProp(node, xml("cup"), xml(intToText(tile->collideUp).c_str()));
        xmlNewProp(node, xml("cdown"), xml(intToText(tile->collideDown).c_str()));
        xmlNewProp(node, xml("cright"), xml(intToText(tile->collideRight).c_str()));
        xmlNewProp(node, xml("alpha"), xml(floatToText(tile->alpha).c_str()));
    }
    // The buffer's encoder does the conversion; the name given to the save
    // only goes into the declaration.
    xmlOutputBufferPtr out = xmlOutputBufferCreateIO(writeToStream, closeNothing, &stream,
                                                     xmlFindCharEncodingHandler("ISO-8859-1"));
    if (out)
        xmlSaveFormatFileTo(out, doc, "ISO-8859-1", 1);
    xmlFreeDoc(doc);
    return 0;
}

} // namespace vt
