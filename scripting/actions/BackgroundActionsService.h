#pragma once
// BackgroundActionsService: runs the background actions, each once per
// frame in the order pushed, until it reports finished.
//
// The walk takes each action's successor before executing it: removing the
// finished action does not disturb it, and an action pushed during the walk
// runs in the same pass unless the one that pushed it was the last.

#include "framework/GameService.h"
#include "framework/KernelInformationService.h"
#include "scripting/actions/BackgroundAction.h"

#include <list>

namespace vt {

class BackgroundActionsService : public GameService
{
    VT_CLASS(BackgroundActionsService, GameService)
public:
    BackgroundActionsService();

    /// Gives the action the kernel, calls its init and appends it.
    virtual void pushAction(const Ref<BackgroundAction>& action);
    void update(float frameTimeMs) override;

    [[nodiscard]] int getActionCount() const { return _actionCount; }
    [[nodiscard]] const std::list<Ref<BackgroundAction>>& getActions() const { return _actionList; }

    Ref<KernelInformationService> _kernelInformation;
    std::list<Ref<BackgroundAction>> _actionList;
    int _actionCount = 0;
};

} // namespace vt
