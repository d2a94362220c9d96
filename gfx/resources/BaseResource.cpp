/*
 * Runs an asset's life cycle: init binds the definition, the first get loads, and the free that
 * brings the count to 0 unloads, after which get loads again. get does not count its caller;
 * _increaseCount does.
 */
#include "gfx/resources/BaseResource.h"

#include "framework/Problems.h"
#include "platform/fs/FileSystem.h"

namespace vt {

std::string BaseResource::getName() const
{
    return _definition ? _definition->getFullName() : std::string();
}

Ref<Object> BaseResource::get()
{
    if (_isLoaded == 0)
        reload();
    return _get();
}

void BaseResource::reload()
{
    // Set before loading and kept if the load fails, so get does not retry a bad file on every
    // call.
    _isLoaded = 1;
    _load();
}

void BaseResource::free()
{
    _decreaseCount();
    if (_referenceCount == 0) {
        _free();
        _isLoaded = 0;
    }
}

void BaseResource::_reportUnloadable() const
{
    if (!_definition)
        return;
    const std::string where = _definition->describeSource();
    const std::string file = _definition->getFileName();
    // What is wrong with the file itself, else with what it holds.
    const std::string why = whyUnreadable(file);
    reportProblem("The resource " + _definition->getFullName() +
                  (where.empty() ? "" : " (" + where + ")") + " could not load its file " + file +
                  ": " + (why.empty() ? "it is not readable as " + _definition->getType() : why) +
                  "; it stays empty");
}

void BaseResource::init(const Ref<ResourceDefinition>& definition)
{
    // Must come first, since _loadDefinition reads its settings from this field.
    _definition = definition;
    _loadDefinition();
}

} // namespace vt
