#pragma once
// A clock whose every reading, of milliseconds or of microseconds, moves it
// on by a fixed tick (a millisecond unless told otherwise), so a time budget
// runs out after a known number of readings whatever the machine's speed.

#include "platform/Time.h"

#include <cstdint>

namespace kxtest {

class TickingClock final : public vt::Clock
{
public:
    explicit TickingClock(uint64_t tickMicros = 1000) : _tick(tickMicros) {}
    uint64_t millis() override { return (_us += _tick) / 1000; }
    uint64_t micros() override { return _us += _tick; }
    void delayMicros(uint64_t us) override { _us += us; }
    /// Where the clock stands, without moving it.
    [[nodiscard]] uint64_t peekMicros() const noexcept { return _us; }

private:
    uint64_t _tick;
    uint64_t _us = 1000 * 1000;
};

} // namespace kxtest
