#pragma once
// GameKernel: the registry of services owned by the game base.
//
// Orders: the service list is sorted by `_priority`, highest first, equal
// ones as registered, and starting and stopping walk it in that order. The
// update and render lists take the services whose `implements` metadata
// names "update" or "render", sorted by that priority, lowest first, equal
// ones as registered. Lookups compare class records by identity.

#include "framework/GameServiceCollection.h"
#include "framework/GameServiceLocator.h"
#include "framework/KernelInformationService.h"

#include <string>

namespace vt {

class GameKernel : public Object
{
    VT_CLASS(GameKernel, Object)
public:
    GameKernel();
    ~GameKernel() override;
    GameKernel(const GameKernel&) = delete;
    GameKernel& operator=(const GameKernel&) = delete;

    [[nodiscard]] bool hasServiceType(const Class* cls) const;
    [[nodiscard]] GameServiceCollection* getServices() const { return _serviceList.get(); }
    /// The service under the class; Null when none (also for a Null class).
    [[nodiscard]] GameService* getService(const Class* cls) const;
    template <class T>
    [[nodiscard]] T* getService() const
    {
        return dynamic_cast<T*>(getService(T::staticClass()));
    }
    /// Fails with "Could not get service for type '<name>' - type not
    /// defined" when no class has the name; a class without a service gives Null.
    [[nodiscard]] GameService* getServiceByName(const std::string& name) const;
    /// The service registered under the class of that name, taken as T; Null
    /// without a kernel, without such a service or when it is no T. Fails
    /// as getServiceByName does when no class has the name.
    template <class T>
    [[nodiscard]] static T* serviceNamed(const GameKernel* kernel, const std::string& name)
    {
        return kernel ? dynamic_cast<T*>(kernel->getServiceByName(name)) : nullptr;
    }
    bool startService(const Class* cls);
    bool stopService(const Class* cls);
    /// Registers, injects and initialises the service (a Null class means its
    /// own class); does not start it. False for a Null service.
    bool addService(const Class* cls, Ref<GameService> service);
    bool removeService(const Class* cls);
    void updatePriorities();
    void start();
    void stop();
    void update(float frameTimeMs);
    void render(float frameTimeMs);

    static bool serviceImplements(const GameService* service, const std::string& operation);
    static Ref<Object> _onPriorityChange(int hookId, const Ref<Object>& data, Object* context);
    void _addIfImplements(GameService* service, const std::string& operation,
                          GameServiceCollection* collection);

    Ref<GameServiceLocator> _serviceLookup;
    Ref<GameServiceCollection> _serviceList;
    Ref<GameServiceCollection> _updateServices;
    Ref<GameServiceCollection> _renderServices;
    int _nextServiceId = 1;
};

} // namespace vt
