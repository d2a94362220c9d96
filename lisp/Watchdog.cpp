#include "lisp/Watchdog.h"

#include "platform/Time.h"

#include <utility>

namespace vt {

namespace {

std::function<void()>& tending()
{
    static std::function<void()> tend;
    return tend;
}

bool g_tending = false;

} // namespace

Krell_Watchdog::Krell_Watchdog(uint64_t steps, uint64_t milliseconds)
    : _stepLimit(steps), _milliseconds(milliseconds)
{
}

Krell_Watchdog::Scope::Scope(uint64_t steps, uint64_t milliseconds)
{
    if (s_active || (steps == 0 && milliseconds == 0))
        return;
    _own.emplace(steps, milliseconds);
    s_active = &*_own;
}

Krell_Watchdog::Scope::~Scope()
{
    if (_own)
        s_active = nullptr;
}

void Krell_Watchdog::take(uint64_t steps)
{
    if (_tripped)
        throw *_tripped;
    _steps += steps;
    if (_stepLimit && _steps > _stepLimit)
        raise(Krell_LimitException::steps(_stepLimit));
    if (!_milliseconds)
        return;
    // The clock is read every few steps while they are fast (a reading costs
    // a fifth of a step), at every charge once they are slow, and at once for
    // larger work (a line written, a batch printed). The time runs from the
    // first charge: a slice that sets nothing off reads nothing.
    _sinceReading += steps;
    if (_started && _sinceReading < _readEvery)
        return;
    _sinceReading = 0;
    const uint64_t now = clock().micros();
    if (!_started) {
        _started = true;
        _startUs = now;
        _lastTendUs = now;
    } else if (now - _lastReadingUs > kSlowReadingsUs) {
        _readEvery = 1;
    }
    _lastReadingUs = now;
    if (now - _startUs >= _milliseconds * 1000)
        raise(Krell_LimitException::time(_milliseconds));
    if (now - _lastTendUs >= kTendMs * 1000 && tending() && !g_tending) {
        _lastTendUs = now;
        g_tending = true;
        struct Done
        {
            ~Done() { g_tending = false; }
        } done;
        tending()();
    }
}

void Krell_Watchdog::raise(const Krell_LimitException& limit)
{
    if (s_active && !s_active->_tripped)
        s_active->_tripped = limit;
    throw limit;
}

void Krell_Watchdog::setTending(std::function<void()> tend)
{
    tending() = std::move(tend);
}

} // namespace vt
