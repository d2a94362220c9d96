#include "scripting/actions/BackgroundActionsService.h"

namespace vt {

BackgroundActionsService::BackgroundActionsService() = default;

void BackgroundActionsService::pushAction(const Ref<BackgroundAction>& action)
{
    if (!action)
        return;
    action->setKernel(_kernelInformation ? _kernelInformation->getKernel() : nullptr);
    action->init();
    _actionList.push_back(action);
    ++_actionCount;
}

void BackgroundActionsService::update(float frameTimeMs)
{
    if (_actionCount == 0)
        return;
    // List iterators survive appends and the erasure of other elements, so
    // the successor taken first is still valid after execute.
    for (auto it = _actionList.begin(); it != _actionList.end();) {
        auto next = std::next(it);
        Ref<BackgroundAction> action = *it;
        action->execute(frameTimeMs);
        if (action->isFinished()) {
            action->onFinished();
            _actionList.erase(it);
            --_actionCount;
        }
        it = next;
    }
}

} // namespace vt
