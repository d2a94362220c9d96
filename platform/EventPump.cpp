#include "platform/EventPump.h"

#include "platform/Event.h"

#include <atomic>

#include <signal.h>

namespace vt {

static std::atomic<EventPumpFunction> g_pump{nullptr};
// Written by the signal handler: lock-free, so that the handler may.
static std::atomic<int> g_closeSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void pumpEvents()
{
    if (EventPumpFunction pump = g_pump.load(std::memory_order_acquire))
        pump();
    if (g_closeSignal.exchange(0, std::memory_order_acq_rel) != 0)
        emitEvent(Ref<PlatformEvent>(new PlatformEvent(EVENT_APP_CLOSE)));
}

void setEventPump(EventPumpFunction pump)
{
    g_pump.store(pump, std::memory_order_release);
}

static void noteCloseSignal(int signal)
{
    g_closeSignal.store(signal, std::memory_order_release);
}

void catchCloseSignals()
{
    struct sigaction action = {};
    action.sa_handler = noteCloseSignal;
    sigemptyset(&action.sa_mask);
    // Restarted calls: a read or write the signal lands in carries on.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (int signal : {SIGTERM, SIGINT})
        sigaction(signal, &action, nullptr);
}

} // namespace vt
