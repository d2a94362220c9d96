#pragma once
// BackgroundAction: work spread over frames beside everything else (a
// fade, a camera shake, a text box, a level or zone change).
//
// Lifecycle: pushed onto the background-actions service (kernel set,
// init), then one execute per frame until isFinished holds after one;
// then onFinished and the service drops it. An action carrying event data
// (a paused script process) hands it back through "EVENT_RESUME_PROCESS"
// when it finishes.

#include "framework/KernelAwareInterface.h"

namespace vt {

void registerScriptingTypes();

class BackgroundAction : public KernelAwareInterface
{
    VT_CLASS(BackgroundAction, KernelAwareInterface)
public:
    /// One frame's work; the frame time in milliseconds.
    virtual void execute(float frameTime) = 0;
    [[nodiscard]] virtual bool isFinished() const = 0;
    /// Called once by pushAction after the kernel was set; nothing here.
    virtual void init() {}
    /// Pushes a further action through the kernel's background-actions
    /// service, found by name; nothing when none is registered.
    virtual void pushAction(const Ref<BackgroundAction>& action);
    virtual void setEventData(Ref<Object> data) { _eventData = std::move(data); }
    /// Fires "EVENT_RESUME_PROCESS" with this action as source and the
    /// event data as extra, when there is event data.
    virtual void onFinished();

    [[nodiscard]] Object* getEventData() const { return _eventData.get(); }

private:
    friend void registerScriptingTypes();
    Ref<Object> _eventData;
};

} // namespace vt
