/*
 * Lets an action queue further work through its kernel's service and wake a paused process when
 * done; without a kernel, service or event data, the call quietly does nothing.
 */
#include "scripting/actions/BackgroundAction.h"

#include "framework/GameEvent.h"
#include "framework/GameKernel.h"
#include "scripting/actions/BackgroundActionsService.h"

namespace vt {

void BackgroundAction::pushAction(const Ref<BackgroundAction>& action)
{
    GameKernel* kernel = getKernel();
    if (auto* service = kernel ? kernel->getService<BackgroundActionsService>() : nullptr)
        service->pushAction(action);
}

void BackgroundAction::onFinished()
{
    if (_eventData)
        GameEvent::fireEvent("EVENT_RESUME_PROCESS", Ref<Object>(this), _eventData);
}

} // namespace vt
