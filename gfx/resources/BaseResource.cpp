#include "gfx/resources/BaseResource.h"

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

void BaseResource::init(const Ref<ResourceDefinition>& definition)
{
    _definition = definition;
    _loadDefinition();
}

} // namespace vt
