/*
 * Maps names to pointer and size without copying the bytes, so they must outlive their use;
 * registering a name again replaces its entry.
 */
#include "platform/Embedded.h"

#include <map>

namespace vt {

static std::map<std::string, EmbeddedData>& blocks()
{
    static std::map<std::string, EmbeddedData> all;
    return all;
}

void registerEmbedded(const std::string& name, const unsigned char* data, size_t size)
{
    blocks()[name] = EmbeddedData{data, size};
}

EmbeddedData findEmbedded(const std::string& name)
{
    auto it = blocks().find(name);
    return it == blocks().end() ? EmbeddedData{} : it->second;
}

} // namespace vt
