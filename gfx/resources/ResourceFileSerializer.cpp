/*
 * Reads a file on first request and then serves the same list of definitions, with the parsing
 * left to the subclass.
 */
#include "gfx/resources/ResourceFileSerializer.h"

#include "platform/WorkTimes.h"

namespace vt {

const std::vector<Ref<ResourceDefinition>>& ResourceFileSerializer::getResources()
{
    if (!_isLoaded)
        loadResources();
    return _definitions;
}

void ResourceFileSerializer::loadResources()
{
    WorkScope timed(Work::ReadingResourceFiles);
    _loadResources();
    // Set only after parsing returns, so a reader that throws is not marked as read.
    _isLoaded = 1;
}

void ResourceFileSerializer::_add(const Ref<ResourceDefinition>& definition)
{
    _definitions.push_back(definition);
}

} // namespace vt
