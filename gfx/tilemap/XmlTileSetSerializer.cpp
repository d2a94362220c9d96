#include "gfx/tilemap/XmlTileSetSerializer.h"

#include "platform/stream/Stream.h"
#include "platform/text/Text.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <cstring>

namespace vt {

namespace {

std::string nameOf(const xmlNode* node)
{
    return reinterpret_cast<const char*>(node->name);
}

std::string textContent(const xmlNode* node)
{
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

/// The attribute's value; `present` tells an absent one from an empty one.
std::string attribute(const xmlNode* node, const char* name, bool* present = nullptr)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (present)
        *present = value != nullptr;
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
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
    if (hasAlpha)
        tile->alpha = float(textToFloat(alpha));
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
    if (!tileSet.getMeta("width").empty())
        tileSet.m_TileWidth = int(textToInt(tileSet.getMeta("width")));
    if (!tileSet.getMeta("height").empty())
        tileSet.m_TileHeight = int(textToInt(tileSet.getMeta("height")));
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
    std::string bytes = stream.readAll();
    // No network, no external DTD, entities left unexpanded, and no
    // complaints on the standard error stream.
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr doc = xmlReadMemory(bytes.data(), int(bytes.size()), nullptr, nullptr, options);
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
    xmlDocPtr doc = xmlNewDoc(xml("1.0"));
    xmlNodePtr root = xmlNewNode(nullptr, xml("Tileset"));
    xmlDocSetRootElement(doc, root);
    xmlNodePtr info = xmlNewChild(root, nullptr, xml("Info"), nullptr);
    for (const auto& [key, value] : tileSet.metaData())
        xmlNewTextChild(info, nullptr, xml(key.c_str()), xml(value.c_str()));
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
    xmlOutputBufferPtr out = xmlOutputBufferCreateIO(writeToStream, closeNothing, &stream, nullptr);
    if (out)
        xmlSaveFormatFileTo(out, doc, "UTF-8", 1);
    xmlFreeDoc(doc);
    return 0;
}

} // namespace vt
