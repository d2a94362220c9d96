/*
 * Keeps a game's services and runs them. addService enters a service in the class lookup, in the
 * full list and, as its metadata says, in the update and render lists. start and stop walk the
 * full list, update and render their own. stopService takes a service out of the per-frame lists
 * and startService puts it back, while the lookup and the full list keep it. A priority change
 * arrives through a hook and re-sorts the lists.
 */
#include "framework/GameKernel.h"

#include "framework/Register.h"
#include "platform/Exception.h"
#include "platform/Hooks.h"
#include "platform/text/Text.h"

namespace vt {

Ref<KernelInformationService> KernelInformationService::Create(GameKernel* kernel)
{
    Ref<KernelInformationService> s(new KernelInformationService());
    s->_kernel = kernel;
    // The lowest priority, so services with a higher one start and stop before this one. The
    // preset runs no hook, as the service is in no list yet.
    s->presetPriority(0);
    return s;
}

GameServiceCollection* KernelInformationService::getServices() const
{
    return _kernel ? _kernel->getServices() : nullptr;
}

GameService* KernelInformationService::getService(const Class* cls) const
{
    return _kernel ? _kernel->getService(cls) : nullptr;
}

GameKernel::GameKernel()
    : _serviceLookup(new GameServiceLocator()), _serviceList(GameServiceCollection::Create(0)),
      _updateServices(GameServiceCollection::Create(0)),
      _renderServices(GameServiceCollection::Create(0))
{
    registerFrameworkTypes();
    // A service's own compare uses the general priority, so the two per-frame lists each need a
    // comparator for theirs.
    _updateServices->setSortMethod(&compareServiceUpdatePriority);
    _updateServices->setSortDirection(ObjectBag::SORT_ASC);
    _renderServices->setSortMethod(&compareServiceRenderPriority);
    _renderServices->setSortDirection(ObjectBag::SORT_ASC);
    addHook(priorityChangeHook(), &GameKernel::_onPriorityChange, 0, this);
    // Needs the registered types and the lists from above. As the first service added it gets id
    // 1, and later services can already look it up.
    addService(nullptr, KernelInformationService::Create(this));
}

GameKernel::~GameKernel()
{
    removeHook(priorityChangeHook(), &GameKernel::_onPriorityChange, this);
}

bool GameKernel::hasServiceType(const Class* cls) const
{
    return _serviceLookup->get(cls) != nullptr;
}

GameService* GameKernel::getService(const Class* cls) const
{
    return cls ? _serviceLookup->get(cls) : nullptr;
}

GameService* GameKernel::getServiceByName(const std::string& name) const
{
    const Class* cls = Class::forName(name);
    if (!cls)
        throw Exception("Could not get service for type '" + name + "' - type not defined");
    return getService(cls);
}

bool GameKernel::serviceImplements(const GameService* service, const std::string& operation)
{
    if (!service)
        return false;
    const Class* cls = service->getClass();
    if (!cls)
        return false;
    // Names are compared whole and with case. "update, render" splits into "update" and " render",
    // and only the trim lets the second match.
    for (const std::string& part : split(cls->getMetadata("implements"), ","))
        if (trim(part) == operation)
            return true;
    return false;
}

void GameKernel::_addIfImplements(GameService* service, const std::string& operation,
                                  GameServiceCollection* collection)
{
    if (!serviceImplements(service, operation))
        return;
    collection->add(Ref<GameService>(service), false);
    collection->sort(ObjectBag::SORT_ASC);
}

bool GameKernel::addService(const Class* cls, Ref<GameService> service)
{
    if (!service)
        return false;
    // The class chosen here is the one key stored: a service added under its base class is not
    // found under its own.
    if (!cls)
        cls = service->getClass();
    _serviceLookup->set(cls, service);
    _serviceList->add(service, true);
    _addIfImplements(service.get(), "update", _updateServices.get());
    _addIfImplements(service.get(), "render", _renderServices.get());
    // The order matters: fields must be recorded before injectServices can fill them, and onInit
    // comes last so that it can use the injected services, its id and the kernel's lookup.
    service->_id = _nextServiceId++;
    service->_recordInjectableFields();
    injectServices(*service, this);
    service->onInit();
    return true;
}

bool GameKernel::startService(const Class* cls)
{
    GameService* service = getService(cls);
    if (!service || service->isRunning())
        return false;
    // A registered service that never ran is in the lists already; adding
    // it again would update it twice per frame.
    if (!_updateServices->contains(service))
        _addIfImplements(service, "update", _updateServices.get());
    if (!_renderServices->contains(service))
        _addIfImplements(service, "render", _renderServices.get());
    service->start();
    return true;
}

bool GameKernel::stopService(const Class* cls)
{
    GameService* service = getService(cls);
    if (!service || !service->isRunning())
        return false;
    // Keeps the service alive until stop returns, even if its onSuspend removes it from the
    // kernel.
    Ref<GameService> keep(service);
    // Leaving the per-frame lists comes first, so onSuspend runs when the service is already out
    // of update and render.
    _updateServices->removeObject(service, true);
    _renderServices->removeObject(service, true);
    service->stop();
    return true;
}

bool GameKernel::removeService(const Class* cls)
{
    if (!cls)
        return false;
    // This reference holds the service while the lookup and the lists let go of it. Removal calls
    // neither stop nor onSuspend; a caller who wants them uses stopService first, while the class
    // still leads to the service.
    Ref<GameService> service(getService(cls));
    if (!service)
        return false;
    _serviceLookup->unset(cls);
    _serviceList->removeObject(service.get(), true);
    if (serviceImplements(service.get(), "update"))
        _updateServices->removeObject(service.get(), true);
    if (serviceImplements(service.get(), "render"))
        _renderServices->removeObject(service.get(), true);
    return true;
}

void GameKernel::updatePriorities()
{
    // Each list is sorted in its own current direction; one fixed value for all would reverse
    // either the full list or the per-frame ones.
    _serviceList->sort(_serviceList->getSortDirection());
    _updateServices->sort(_updateServices->getSortDirection());
    _renderServices->sort(_renderServices->getSortDirection());
}

Ref<Object> GameKernel::_onPriorityChange(int, const Ref<Object>&, Object* context)
{
    // The hook is process-wide and the changed service is not looked at, so a kernel re-sorts even
    // for a service it does not hold.
    if (auto* kernel = dynamic_cast<GameKernel*>(context))
        kernel->updatePriorities();
    return nullptr;
}

// The lists are walked by index, re-reading the size, so a service may
// register or stop others while the kernel runs them.
void GameKernel::start()
{
    for (int i = 0; i < _serviceList->getSize(); ++i)
        Ref<GameService>(_serviceList->get(i))->start();
}

void GameKernel::stop()
{
    // A service already stopped by stopService is still in this list and is stopped again here, so
    // onSuspend must bear a repeated call.
    for (int i = 0; i < _serviceList->getSize(); ++i)
        Ref<GameService>(_serviceList->get(i))->stop();
}

void GameKernel::update(float frameTimeMs)
{
    // Being in the list decides, not isRunning: a service added while the loop runs is updated
    // even before it is started. The temporary reference keeps it alive if it removes itself
    // during the call.
    for (int i = 0; i < _updateServices->getSize(); ++i)
        Ref<GameService>(_updateServices->get(i))->update(frameTimeMs);
}

void GameKernel::render(float frameTimeMs)
{
    for (int i = 0; i < _renderServices->getSize(); ++i)
        Ref<GameService>(_renderServices->get(i))->render(frameTimeMs);
}

} // namespace vt
