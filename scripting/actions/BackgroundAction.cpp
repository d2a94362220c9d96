#include "scripting/actions/BackgroundAction.h"

#include "framework/GameEvent.h"
#include "framework/GameKernel.h"

namespace vt {

void BackgroundAction::pushAction(const Ref<BackgroundAction>& action)
{
    GameKernel* kernel = getKernel();
    GameService* service = kernel ? kernel->getServiceByName("BackgroundActionsService") : nullptr;
    if (!service)
        return;
    if (const Method* m = service->getClass()->findMethod("pushAction"))
        m->invoke(service, {Ref<Object>(action)});
}

void BackgroundAction::onFinished()
{
    if (_eventData)
        GameEvent::fireEvent("EVENT_RESUME_PROCESS", Ref<Object>(this), _eventData);
}

} // namespace vt
