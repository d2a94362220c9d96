#pragma once
// Time: the millisecond clock and the periodic frame timer.
//
// Both are swappable: the game runs on the system clock, tests install a
// FakeClock, whose delay() only moves its time on, so a timer waiting on it
// returns at once with the clock at the next tick.

#include "platform/Object.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace vt {

class Clock
{
public:
    virtual ~Clock() = default;
    /// Milliseconds since an arbitrary start.
    virtual uint64_t millis() = 0;
    /// Microseconds on the same scale, for timers that need sub-millisecond steps.
    virtual uint64_t micros() = 0;
    /// Waits (or, for a fake, advances) at least `us` microseconds.
    virtual void delayMicros(uint64_t us) = 0;
};

class SystemClock final : public Clock
{
public:
    uint64_t millis() override;
    uint64_t micros() override;
    void delayMicros(uint64_t us) override;
};

/// A clock that moves only when told; a loader thread may wait on it while
/// the main thread moves it.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(uint64_t startMillis = 1000) : _us(startMillis * 1000) {}
    uint64_t millis() override { return _us.load() / 1000; }
    uint64_t micros() override { return _us.load(); }
    void delayMicros(uint64_t us) override { _us += us; }
    void advance(uint64_t ms) { _us += ms * 1000; }
    void set(uint64_t ms) { _us = ms * 1000; }

private:
    std::atomic<uint64_t> _us;
};

/// The clock in use; the system clock unless a test installed another.
Clock& clock();
/// Installs a clock (not owned; Null restores the system clock).
void setClock(Clock* clock);

inline uint64_t millis()
{
    return clock().millis();
}
void delay(uint32_t ms);
/// The current local date and time as "YYYY-MM-DD HH:MM:SS".
std::string dateTimeText();

/// A timer ticking at a rate in hertz. Each tick emits EVENT_TIMER_TICK;
/// `wait` returns once a tick has come since it last returned, handling
/// the window system's messages meanwhile.
class PeriodicTimer : public Object
{
public:
    explicit PeriodicTimer(int hertz);
    void wait();
    [[nodiscard]] uint64_t getTicks() const noexcept { return _ticks; }
    [[nodiscard]] int getRate() const noexcept { return _hertz; }

private:
    void emitDueTicks();
    int _hertz;
    double _periodUs;
    double _nextTickUs;
    uint64_t _ticks = 0;
    uint64_t _ticksAtLastWait = 0;
};

} // namespace vt
