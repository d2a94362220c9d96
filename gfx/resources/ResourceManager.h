#pragma once
// ResourceManager: the registry through which every file-backed asset is
// reached by namespace + "." + name.
//
// Reading a resource file makes one resource per definition, of the first
// registered BaseResource subclass whose "resource_type" metadata holds the
// definition's type, and registers it, replacing any resource of the same
// full name. Entries stay registered for the manager's lifetime. The tables
// are guarded by a lock: the loading screen reads resource files on its
// loader thread while the main thread may look resources up.

#include "gfx/resources/BaseResource.h"
#include "gfx/resources/ResourceFileSerializer.h"

#include <functional>
#include <mutex>

namespace vt {

class ResourceManager : public Object
{
    VT_CLASS(ResourceManager, Object)
public:
    /// Called with the caller object and the file name when a resource file
    /// starts loading; its result is not used.
    using StartCallback = std::function<Ref<Object>(const Ref<Object>&, const std::string&)>;
    using LoadCallback = std::function<void(BaseResource*)>;

    virtual void setStartCallback(const Ref<Object>& caller, StartCallback callback);
    /// Per-resource load notification is not offered: these three change
    /// nothing and return 0.
    virtual int addCallback(const LoadCallback& callback);
    virtual int removeCallback(const LoadCallback& callback);
    virtual int clearCallbacks();

    /// Looks a resource up and counts one more user; loads it unless
    /// deferLoading is set or it is loaded already. Null (with a debug line)
    /// when the name is not registered.
    virtual Ref<BaseResource> getResource(const std::string& fullName, uint8_t deferLoading = 0);
    /// The resource's free(); an unknown name does nothing.
    virtual void freeResource(const std::string& fullName);
    /// Full names of every registered resource, ascending.
    [[nodiscard]] virtual std::vector<std::string> getResourceList() const;
    /// Plain lookup: no counting, no loading; Null when not registered.
    [[nodiscard]] virtual Ref<BaseResource> _getResource(const std::string& fullName) const;
    /// Reads one resource file and registers its entries; without deferral
    /// each is loaded at once. Fails with "No resource serializer found for
    /// type: " + extension when no reader serves the file, and with
    /// 'Resource type "<type>" does not exist' for an entry no class serves
    /// (the entries before it stay registered).
    virtual void loadResources(const std::string& fileName, uint8_t deferLoading = 0);
    /// reload() every resource in ascending order of full name.
    virtual void reloadAll();
    /// Has no effect; returns 0.
    virtual int _onFileLoaded(BaseResource* resource);
    /// Makes and initialises the resource of one definition; does not
    /// register it.
    virtual Ref<BaseResource> addResource(const Ref<ResourceDefinition>& definition);
    /// The reader for a file by its extension; Null when none serves it.
    [[nodiscard]] virtual Ref<ResourceFileSerializer>
    _getSerializer(const std::string& fileName) const;

    /// The extension as readers are matched on it: the text after the last
    /// "." not followed by a "/", or "".
    static std::string extensionOf(const std::string& fileName);

    std::map<std::string, Ref<BaseResource>> _resources;
    std::vector<LoadCallback> _loadCallbacks;
    int _totalFiles = 0;
    Ref<Object> _callbackCaller;
    StartCallback _startCallback;

private:
    /// addResource, after a line naming the entry and where it is defined
    /// when it fails.
    Ref<BaseResource> addResourceSaying(const Ref<ResourceDefinition>& definition);

    mutable std::recursive_mutex _lock;
};

} // namespace vt
