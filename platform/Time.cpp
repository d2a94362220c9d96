/*
 * Time is read and waited for through one replaceable clock, and a periodic timer built on it
 * turns elapsed time into tick events. The timer keeps the moment its next tick is due; each wait
 * pumps events, emits what is due and sleeps briefly until a tick has come. Since both reading and
 * sleeping go through the same clock, a fake one drives the timer too.
 */
#include "platform/Time.h"

#include "platform/Event.h"
#include "platform/EventPump.h"
#include "platform/Exception.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace vt {

static uint64_t steadyMicros()
{
    using namespace std::chrono;
    // Set at the first call, so readings count from there.
    static const auto start = steady_clock::now();
    return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now() - start).count());
}

uint64_t SystemClock::millis()
{
    return steadyMicros() / 1000;
}
uint64_t SystemClock::micros()
{
    return steadyMicros();
}
void SystemClock::delayMicros(uint64_t us)
{
    std::this_thread::sleep_for(std::chrono::microseconds(us));
}

static SystemClock g_systemClock;
// Read on any thread (a loader's delay), set by tests on the main one.
static std::atomic<Clock*> g_clock{&g_systemClock};

Clock& clock()
{
    return *g_clock.load(std::memory_order_acquire);
}
void setClock(Clock* c)
{
    g_clock.store(c ? c : &g_systemClock, std::memory_order_release);
}

void delay(uint32_t ms)
{
    clock().delayMicros(uint64_t(ms) * 1000);
}

std::string dateTimeText()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

PeriodicTimer::PeriodicTimer(int hertz) : _hertz(hertz)
{
    if (hertz < 1)
        throw Exception("Timer rate must be at least 1");
    // Kept fractional: 60 hertz gives 16666.67 microseconds, and rounding would make the rate
    // drift.
    _periodUs = 1e6 / hertz;
    _nextTickUs = double(clock().micros()) + _periodUs;
}

void PeriodicTimer::emitDueTicks()
{
    const double now = double(clock().micros());
    // A late call emits one tick for each period missed.
    while (now >= _nextTickUs) {
        ++_ticks;
        // Stepped from the due time, not from now, so lateness does not build up.
        _nextTickUs += _periodUs;
        Ref<PlatformEvent> tick(new PlatformEvent(EVENT_TIMER_TICK));
        tick->data = static_cast<int>(_ticks);
        emitEvent(tick);
    }
}

void PeriodicTimer::wait()
{
    pumpEvents();
    emitDueTicks();
    // Ticks already emitted since the last wait end it without sleeping.
    while (_ticks == _ticksAtLastWait) {
        double remaining = _nextTickUs - double(clock().micros());
        // Sleep in short steps so window messages keep flowing.
        uint64_t step = remaining > 1000.0 ? 1000 : (remaining > 0 ? uint64_t(remaining) + 1 : 1);
        clock().delayMicros(step);
        pumpEvents();
        emitDueTicks();
    }
    _ticksAtLastWait = _ticks;
}

} // namespace vt
