/*
 * Fills a string table from a text file, or from the definition's own fields when it names no
 * file, and looks strings up by key.
 */
#include "gfx/resources/StringTableResource.h"

#include "platform/stream/Stream.h"
#include "platform/text/Text.h"

namespace vt {

std::string StringTable::get(const std::string& key) const
{
    auto it = _strings.find(key);
    return it == _strings.end() ? std::string() : it->second;
}

StringTable* StringTable::set(const std::string& key, const std::string& value)
{
    _strings[key] = value;
    return this;
}

void StringTableResource::_load()
{
    // Each load starts with a new table, so keys since removed from the file do not linger, and
    // holders of the earlier table see no change.
    _table = make<StringTable>();
    if (_definition->getFileName().empty())
        _loadFromDefinition();
    else
        _loadFromFile();
}

void StringTableResource::_loadFromDefinition()
{
    for (const auto& [key, value] : _definition->_details)
        _table->set(key, value);
}

void StringTableResource::_loadFromFile()
{
    Ref<Stream> stream = readStream(_definition->getFileName());
    // The table made by _load() stays in place, empty, so _get() still returns a table after this
    // failure.
    if (!stream) {
        _reportUnloadable();
        return;
    }
    while (!stream->eof()) {
        std::string line = stream->readLine();
        // Only the first "=" splits the line: "a = b = c" stores "b = c" under "a".
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            _table->set("", trim(line));
        else
            _table->set(trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
    }
    stream->close();
}

} // namespace vt
