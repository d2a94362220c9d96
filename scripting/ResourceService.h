#pragma once
// ResourceService: the kernel's door to the resource manager. Screens,
// systems and scripts look images, sounds and other assets up by full name
// through it.

#include "framework/GameService.h"
#include "gfx/resources/ResourceManager.h"
#include "platform/media/audio/Sound.h"
#include "platform/media/image/Image.h"

#include <string>
#include <vector>

namespace vt {

class ResourceService : public GameService
{
    VT_CLASS(ResourceService, GameService)
public:
    static constexpr const char* RESOURCE_FILE_NAME = "resources.vask";

    ResourceService();

    [[nodiscard]] ResourceManager* getManager() const { return _resources.get(); }
    /// The manager's lookup, which counts a user and loads unless deferred.
    Ref<BaseResource> get(const std::string& name, bool deferLoading);
    /// The resource's loaded object; Null when the name is not registered.
    Ref<Object> getObject(const std::string& name, bool deferLoading);
    /// Null (with a debug line) when no image resource has the name.
    Ref<Image> getImage(const std::string& name);
    /// Null (with a debug line) when no sound resource has the name.
    Ref<Sound> getSound(const std::string& name);
    /// Reads each resource file of the list; does not record them.
    void loadAssets(const std::vector<std::string>& files, bool deferLoading);
    /// Reads one resource file and records its path.
    void loadResourceFile(const std::string& path, bool deferLoading);
    void reload();
    void _loadResources() {}

    [[nodiscard]] const std::vector<std::string>& getLoadedFiles() const { return _loadedFiles; }

    Ref<ResourceManager> _resources;
    std::vector<std::string> _loadedFiles;
};

/// A narrower resource service over a manager of its own; the game never
/// registers it.
class ResourceDbService : public GameService
{
    VT_CLASS(ResourceDbService, GameService)
public:
    ResourceDbService();
    [[nodiscard]] ResourceManager* getManager() const { return _resources.get(); }
    Ref<BaseResource> get(const std::string& name, bool deferLoading);
    Ref<Object> getObject(const std::string& name, bool deferLoading);
    void loadAssets(const std::vector<std::string>& files, bool deferLoading);
    void loadResourceFile(const std::string& path, bool deferLoading);
    void reload();

    Ref<ResourceManager> _resources;
};

} // namespace vt
