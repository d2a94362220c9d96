#pragma once
// GameService: the base of every kernel service.
//
// Lifecycle: constructed (defaults), registered with a kernel (id, lists,
// injectable fields recorded from its class chain and injected, onInit), started (running, onResume),
// updated and rendered each frame through the kernel's lists, stopped
// (onSuspend) and possibly started again. Whether it takes part in update
// and render is decided by its class metadata `implements`.

#include "framework/IInjectable.h"

#include <cstdint>

namespace vt {

class GameService : public IInjectable
{
    VT_CLASS(GameService, IInjectable)
public:
    GameService();

    [[nodiscard]] virtual int getId() const { return _id; }
    [[nodiscard]] virtual int getPriority() const { return _priority; }
    [[nodiscard]] virtual int getRenderPriority() const { return _renderPriority; }
    [[nodiscard]] virtual int getUpdatePriority() const { return _updatePriority; }
    [[nodiscard]] virtual bool isRunning() const { return _isRunning != 0; }
    /// Marks the service running, then onResume.
    virtual void start();
    /// Marks the service stopped, then onSuspend.
    virtual void stop();
    virtual void onInit() {}
    virtual void onSuspend() {}
    virtual void onResume() {}
    virtual void free() {}
    virtual void update(float /*frameTimeMs*/) {}
    virtual void render(float /*frameTimeMs*/) {}
    /// Sets all three priorities, then runs the priority-change hook.
    virtual void _setPriority(uint8_t priority);
    virtual void _setUpdatePriority(uint8_t priority);
    virtual void _setRenderPriority(uint8_t priority);
    /// Default flags and priorities (127). The injectable fields are recorded
    /// when the kernel adds the service, from its most derived class.
    virtual void init();

    int compare(const Object* other) const override;

    /// Sets the general or the update priority alone, running no hook: for
    /// set-up before the service is registered.
    void presetPriority(uint8_t priority) noexcept { _priority = priority; }
    void presetUpdatePriority(uint8_t priority) noexcept { _updatePriority = priority; }

protected:
    friend class GameKernel;
    friend void registerFrameworkTypes();

    int _id = 0;
    uint8_t _canKill = 0;
    uint8_t _priority = 0;
    uint8_t _isRunning = 0;
    uint8_t _renderPriority = 0;
    uint8_t _updatePriority = 0;
};

/// 1 when a's value is greater, -1 smaller, 0 equal.
int compareServicePriority(Object* a, Object* b);
int compareServiceUpdatePriority(Object* a, Object* b);
int compareServiceRenderPriority(Object* a, Object* b);

/// The process-wide hook run with a service whose priority changed.
int priorityChangeHook();

} // namespace vt
