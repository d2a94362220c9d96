/*
 * Fills the reflection registry with the framework's classes, and with the fields and methods of
 * theirs that can be reached by name at run time. GameKernel's constructor calls it before adding
 * its first service, because adding one reads class metadata. Platform types go in first, since
 * framework classes build on them, and the utility classes last.
 */
#include "framework/Framework.h"

#include "framework/DependencyInjector.h"
#include "framework/EventService.h"
#include "framework/FrameworkUtil.h"
#include "framework/GameBase.h"
#include "framework/GameKernel.h"
#include "framework/KernelAwareInterface.h"
#include "platform/Platform.h"
#include "platform/reflect/Registry.h"

namespace vt {

// Runs again for every further GameKernel constructed, so whatever is added here must bear being
// registered twice.
void registerFrameworkTypes()
{
    registerPlatformTypes();

    registerClass<ObjectBag>("ObjectBag");
    registerClass<ObjectBagEnum>("ObjectBagEnum");
    registerClass<KernelAwareInterface>("KernelAwareInterface")
        .field("__kernel", &KernelAwareInterface::__kernel);
    registerClass<IInjectable>("IInjectable");
    // These fields are protected; GameService declares this function a friend so that their member
    // pointers can be formed here.
    registerClass<GameService>("GameService")
        .field("_id", &GameService::_id)
        .field("_canKill", &GameService::_canKill)
        .field("_priority", &GameService::_priority)
        .field("_isRunning", &GameService::_isRunning)
        .field("_renderPriority", &GameService::_renderPriority)
        .field("_updatePriority", &GameService::_updatePriority)
        .method("getId", &GameService::getId)
        .method("isRunning", &GameService::isRunning)
        .method("start", &GameService::start)
        .method("stop", &GameService::stop);
    registerClass<KernelInformationService>("KernelInformationService")
        .field("_kernel", &KernelInformationService::_kernel)
        .method("getKernel", &KernelInformationService::getKernel);
    registerClass<GameServiceCollection>("GameServiceCollection");
    registerClass<GameServiceCollectionEnum>("GameServiceCollectionEnum");
    registerClass<GameServiceLocator>("GameServiceLocator");
    registerClass<GameKernel>("GameKernel")
        .field("_nextServiceId", &GameKernel::_nextServiceId)
        .method("getServiceByName", &GameKernel::getServiceByName);
    registerClass<InjectableObject>("InjectableObject")
        .field("_injected", &InjectableObject::_injected);
    registerClass<DependencyInjector>("DependencyInjector");
    registerClass<GameBase>("GameBase")
        .field("_finished", &GameBase::_finished)
        .field("_frameRate", &GameBase::_frameRate);
    // The id, source and extra are inherited from PlatformEvent, so name is the one field
    // GameEvent declares itself.
    registerClass<GameEvent>("GameEvent").field("name", &GameEvent::name);
    registerClass<GameEventMapper>("GameEventMapper");
    registerClass<EventHandler>("EventHandler").field("_caller", &EventHandler::_caller);
    // Both methods take plain names and objects; addHandler, which needs a C++ callable, is not
    // listed.
    registerClass<EventService>("EventService")
        .method("addCallback", &EventService::addCallback)
        .method("removeEventHandlers", &EventService::removeEventHandlers);
    registerFrameworkUtilTypes();
}

} // namespace vt
