/*
 * Turns resource files into registered resources and hands them out by full name. loadResources()
 * picks a reader by extension, lets it parse the file, and makes, registers and, unless deferred,
 * loads one resource per definition; getResource() later finds these, counts the user and loads
 * what was deferred. The lock guards the resource table alone and is released before a resource is
 * loaded.
 */
#include "gfx/resources/ResourceManager.h"

#include "framework/Problems.h"
#include "platform/Exception.h"
#include "platform/System.h"
#include "platform/text/Text.h"

namespace vt {

void ResourceManager::setStartCallback(const Ref<Object>& caller, StartCallback callback)
{
    _callbackCaller = caller;
    _startCallback = std::move(callback);
}

int ResourceManager::addCallback(const LoadCallback&)
{
    return 0;
}

int ResourceManager::removeCallback(const LoadCallback&)
{
    return 0;
}

int ResourceManager::clearCallbacks()
{
    return 0;
}

Ref<BaseResource> ResourceManager::getResource(const std::string& fullName, uint8_t deferLoading)
{
    Ref<BaseResource> resource = _getResource(fullName);
    if (!resource) {
        debugOutput("ResourceManager->getResource() - Could not find: " + fullName);
        return nullptr;
    }
    // Counted before loading, so a deferred request is a user as well.
    resource->_increaseCount();
    if (!deferLoading && resource->_isLoaded == 0)
        resource->reload();
    return resource;
}

void ResourceManager::freeResource(const std::string& fullName)
{
    if (Ref<BaseResource> resource = _getResource(fullName))
        resource->free();
}

std::vector<std::string> ResourceManager::getResourceList() const
{
    std::lock_guard<std::recursive_mutex> lock(_lock);
    std::vector<std::string> names;
    for (const auto& [name, resource] : _resources)
        names.push_back(name);
    return names;
}

Ref<BaseResource> ResourceManager::_getResource(const std::string& fullName) const
{
    std::lock_guard<std::recursive_mutex> lock(_lock);
    auto it = _resources.find(fullName);
    return it == _resources.end() ? nullptr : it->second;
}

void ResourceManager::loadResources(const std::string& fileName, uint8_t deferLoading)
{
    Ref<ResourceFileSerializer> reader = _getSerializer(fileName);
    if (!reader) {
        // The message keeps the extension's own letter case.
        std::string lowered = extensionOf(fileName);
        // The extension is cut from the end of the original name by its length: "maps/Level.TXT"
        // has 14 characters and "txt" 3, so the text from index 11, "TXT", is reported. Without an
        // extension the length is 0 and the result is empty.
        std::string extension = fileName.substr(fileName.size() - lowered.size());
        throw Exception("No resource serializer found for type: " + extension);
    }
    // Reached only once a reader exists, so a file of unknown type throws without the callback
    // being called.
    if (_startCallback)
        _startCallback(_callbackCaller, fileName);
    reader->init(fileName);
    // Points at the list inside the reader, so the reader must outlive the loop below; the local
    // Ref sees to that.
    const std::vector<Ref<ResourceDefinition>>* definitions = nullptr;
    try {
        definitions = &reader->getResources();
    } catch (...) {
        // Names the file first and passes the exception on unchanged, so the caller still gets the
        // original error.
        reportProblem("Reading the resource file " + fileName + ":");
        throw;
    }
    for (const Ref<ResourceDefinition>& definition : *definitions) {
        Ref<BaseResource> resource = addResourceSaying(definition);
        {
            std::lock_guard<std::recursive_mutex> lock(_lock);
            // Overwriting the entry drops only the table's reference; a caller still holding the
            // earlier resource of this name keeps that object.
            _resources[definition->getFullName()] = resource;
        }
        if (!deferLoading) {
            resource->reload();
            _onFileLoaded(resource.get());
        }
    }
}

void ResourceManager::reloadAll()
{
    // The references are copied under the lock and reloaded after it is released. Lookups from
    // other threads need not wait for the loading, and a change to the table meanwhile cannot
    // upset this loop.
    std::vector<Ref<BaseResource>> all;
    {
        std::lock_guard<std::recursive_mutex> lock(_lock);
        for (const auto& [name, resource] : _resources)
            all.push_back(resource);
    }
    for (const Ref<BaseResource>& resource : all) {
        resource->reload();
        _onFileLoaded(resource.get());
    }
}

int ResourceManager::_onFileLoaded(BaseResource*)
{
    return 0;
}

Ref<BaseResource> ResourceManager::addResourceSaying(const Ref<ResourceDefinition>& definition)
{
    try {
        return addResource(definition);
    } catch (...) {
        const std::string where = definition->describeSource();
        reportProblem("In " + (where.empty() ? "a definition made in code" : where) +
                      ", the resource " + definition->getFullName() + " of type \"" +
                      definition->getType() + "\":");
        throw;
    }
}

Ref<BaseResource> ResourceManager::addResource(const Ref<ResourceDefinition>& definition)
{
    std::string type = definition->getType();
    for (const Class* c : BaseResource::staticClass()->getSubclasses()) {
        // The type is searched for as a piece of the metadata text, not compared with whole names,
        // so when several classes match, the order of the subclasses decides.
        if (c->getMetadata("resource_type").find(type) == std::string::npos)
            continue;
        Ref<BaseResource> resource = cast<BaseResource>(c->create());
        // A class that yields no BaseResource is passed over and the search goes on to the next
        // match.
        if (!resource)
            continue;
        resource->init(definition);
        return resource;
    }
    throw Exception("Resource type \"" + type + "\" does not exist");
}

std::string ResourceManager::extensionOf(const std::string& fileName)
{
    std::string lowered = toLower(fileName);
    size_t dot = lowered.rfind('.');
    // A "/" after the last dot means the dot belongs to a directory: "a.b/c" gives "", while
    // "a.b/c.Vask" gives "vask".
    if (dot == std::string::npos || lowered.find('/', dot) != std::string::npos)
        return "";
    return lowered.substr(dot + 1);
}

Ref<ResourceFileSerializer> ResourceManager::_getSerializer(const std::string& fileName) const
{
    std::string extension = extensionOf(fileName);
    for (const Class* c : ResourceFileSerializer::staticClass()->getSubclasses()) {
        // Matched as a piece of the text, like the resource types in addResource().
        if (c->getMetadata("extensions").find(extension) == std::string::npos)
            continue;
        if (Ref<ResourceFileSerializer> reader = cast<ResourceFileSerializer>(c->create()))
            return reader;
    }
    return nullptr;
}

} // namespace vt
