#pragma once
// A clock whose every reading moves it on by a millisecond, so a time budget
// runs out after a known number of readings whatever the machine's speed.

#include "platform/Time.h"

#include <cstdint>

namespace kxtest {

class TickingClock final : public vt::Clock
{
public:
    uint64_t millis() override { return ++_ms; }
    uint64_t micros() override { return _ms * 1000; }
    void delayMicros(uint64_t us) override { _ms += us / 1000; }

private:
    uint64_t _ms = 1000;
};

} // namespace kxtest
