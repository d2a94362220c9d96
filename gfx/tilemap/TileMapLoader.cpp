/*
 * Opens a tile file, tries the registered readers on it and hands back the first result. Loading
 * goes through _openFile, which turns down a stream without a usable position, and then
 * tryReaders, which closes the stream after a result, after no match and on a TileReadException.
 * Saving a tile set takes its serializer from the caller instead of searching for one.
 */
#include "gfx/tilemap/TileMapLoader.h"

#include "gfx/tilemap/TileReadException.h"
#include "platform/System.h"
#include "platform/stream/Stream.h"

namespace vt {

namespace {

Ref<Stream> usable(Ref<Stream> stream)
{
    // A position of -1 marks a stream that cannot seek. The readers are tried by rewinding, so
    // such a stream is closed here and given back as Null, like a failed open.
    if (stream && stream->pos() == -1) {
        stream->close();
        return nullptr;
    }
    return stream;
}

/// Offers the stream to every direct subclass of Base in registration
/// order; the first non-Null result wins. `accepted` gets that reader.
template <class Base, class Result>
Ref<Result> tryEachReader(Stream& stream, Ref<Base>* accepted)
{
    // Taken once, before any reader moves the stream, so each offer starts at the same byte.
    int64_t start = stream.pos();
    for (const Class* c : Base::staticClass()->getSubclasses()) {
        Ref<Base> reader = cast<Base>(c->create());
        if (!reader)
            continue;
        stream.seek(start);
        // Null moves on to the next reader, but an exception from Load leaves the loop: later
        // readers are not tried on a file found to be cut short.
        if (Ref<Result> result = reader->Load(stream)) {
            if (accepted)
                *accepted = reader;
            return result;
        }
    }
    return nullptr;
}

/// As tryEachReader, closing the stream; a file cut short fails as the
/// reader failed, its account now naming the file.
template <class Base, class Result>
Ref<Result> tryReaders(Stream& stream, const std::string& url, Ref<Base>* accepted)
{
    Ref<Result> result;
    try {
        result = tryEachReader<Base, Result>(stream, accepted);
    } catch (TileReadException& e) {
        // The bare throw below passes on this same object, so the file name set here reaches the
        // caller.
        stream.close();
        e.setFile(url);
        throw;
    }
    stream.close();
    return result;
}

} // namespace

Ref<Stream> TileMapLoader::_openFile(const std::string& url)
{
    return usable(openStream(url, true, false));
}

Ref<Stream> TileMapLoader::_writeFile(const std::string& url)
{
    return usable(openStream(url, false, true));
}

Ref<TileSetSerializer> TileMapLoader::GetTilesetSerializer(const std::string& url)
{
    Ref<Stream> stream = _openFile(url);
    if (!stream)
        return nullptr;
    debugOutput("HERE");
    Ref<TileSetSerializer> accepted;
    // The tile set that was read is dropped; only the reader that accepted the file is wanted.
    tryReaders<TileSetSerializer, TileSet>(*stream, url, &accepted);
    return accepted;
}

Ref<TileMap> TileMapLoader::LoadTileMap(const std::string& url)
{
    Ref<Stream> stream = _openFile(url);
    if (!stream)
        return nullptr;
    return tryReaders<TileMapSerializer, TileMap>(*stream, url, nullptr);
}

Ref<TileSet> TileMapLoader::LoadTileSet(const std::string& url)
{
    Ref<Stream> stream = _openFile(url);
    if (!stream)
        return nullptr;
    return tryReaders<TileSetSerializer, TileSet>(*stream, url, nullptr);
}

int TileMapLoader::SaveTileMap(const std::string&, const TileMap&)
{
    return 0;
}

int TileMapLoader::SaveTileSet(const std::string& url, const TileSet& tileSet,
                               TileSetSerializer& serializer)
{
    Ref<Stream> stream = _writeFile(url);
    if (!stream)
        return -1;
    serializer.Save(*stream, tileSet);
    stream->close();
    return 1;
}

} // namespace vt
