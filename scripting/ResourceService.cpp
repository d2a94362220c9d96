/*
 * Looks assets up by name and reads resource files, for two services that each create a
 * ResourceManager of their own. Both turn the deferLoading flag into the manager's 1 or 0 and
 * leave loading and lookup to it. The first service adds typed access to images and sounds and a
 * list of files read.
 */
#include "scripting/ResourceService.h"

#include "gfx/resources/ImageResource.h"
#include "gfx/resources/SoundResource.h"
#include "platform/System.h"
#include "platform/media/audio/Sound.h"
#include "platform/media/image/Image.h"

namespace vt {

ResourceService::ResourceService() : _resources(new ResourceManager()) {}

Ref<BaseResource> ResourceService::get(const std::string& name, bool deferLoading)
{
    return _resources->getResource(name, deferLoading ? 1 : 0);
}

Ref<Object> ResourceService::getObject(const std::string& name, bool deferLoading)
{
    Ref<BaseResource> r = get(name, deferLoading);
    return r ? r->get() : nullptr;
}

Ref<Image> ResourceService::getImage(const std::string& name)
{
    // Loads at once, not deferred, because the object is needed below. A name that belongs to
    // another kind of resource ends in the same message as an unknown one.
    Ref<ImageResource> r = cast<ImageResource>(get(name, false));
    if (!r) {
        debugOutput("Could not find resource: " + name);
        return nullptr;
    }
    return cast<Image>(r->get());
}

Ref<Sound> ResourceService::getSound(const std::string& name)
{
    Ref<SoundResource> r = cast<SoundResource>(get(name, false));
    if (!r) {
        debugOutput("Could not find sound resource: " + name);
        return nullptr;
    }
    return cast<Sound>(r->get());
}

void ResourceService::loadAssets(const std::vector<std::string>& files, bool deferLoading)
{
    // Goes straight to the manager, so getLoadedFiles does not show these files.
    for (const auto& f : files)
        _resources->loadResources(f, deferLoading ? 1 : 0);
}

void ResourceService::loadResourceFile(const std::string& path, bool deferLoading)
{
    _resources->loadResources(path, deferLoading ? 1 : 0);
    // Recorded after the read, so a file whose read throws is not listed; a file read twice is
    // listed twice.
    _loadedFiles.push_back(path);
}

void ResourceService::reload()
{
    _resources->reloadAll();
}

ResourceDbService::ResourceDbService() : _resources(new ResourceManager()) {}

Ref<BaseResource> ResourceDbService::get(const std::string& name, bool deferLoading)
{
    return _resources->getResource(name, deferLoading ? 1 : 0);
}

Ref<Object> ResourceDbService::getObject(const std::string& name, bool deferLoading)
{
    Ref<BaseResource> r = get(name, deferLoading);
    return r ? r->get() : nullptr;
}

void ResourceDbService::loadAssets(const std::vector<std::string>& files, bool deferLoading)
{
    // Unlike ResourceService, this goes through loadResourceFile, which keeps no list here.
    for (const auto& f : files)
        loadResourceFile(f, deferLoading);
}

void ResourceDbService::loadResourceFile(const std::string& path, bool deferLoading)
{
    _resources->loadResources(path, deferLoading ? 1 : 0);
}

void ResourceDbService::reload()
{
    _resources->reloadAll();
}

} // namespace vt
