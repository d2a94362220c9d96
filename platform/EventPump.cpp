#include "platform/EventPump.h"

#include <atomic>

namespace vt {

static std::atomic<EventPumpFunction> g_pump{nullptr};

void pumpEvents()
{
    if (EventPumpFunction pump = g_pump.load(std::memory_order_acquire))
        pump();
}

void setEventPump(EventPumpFunction pump)
{
    g_pump.store(pump, std::memory_order_release);
}

} // namespace vt
