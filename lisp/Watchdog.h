#pragma once
// Krell_Watchdog: the guard of one evaluation an embedder started under a
// watchdog (Krell::Limits steps or milliseconds), shared by all it sets off.
//
// An evaluation to completion whose interpreter has a watchdog owns one
// when none is under way. Everything that runs inside its steps charges
// that same one, whatever the interpreter: a handler a built-in fires, a
// script function's callback, APPLY called from C++, and the work within a
// step that is no step (the printer charges a step a character it makes).
// So a handler that fires handlers cannot have a fresh budget at each
// level. A process's slice owns one too; its own steps do not charge it,
// only what they set off (a slice ends by its budget).
//
// Once a limit stops the evaluation (the watchdog's own, or the depth or
// nesting limit of anything under it), the watchdog stays tripped: every
// later charge throws again, so what set the stopped evaluation off stops
// too, even where a caller catches the first throw and goes on.
//
// While an evaluation under a time limit runs, a function the embedder
// installs (setTending) is called about every kTendMs, so that its window
// keeps answering. Main thread only, as the interpreter is.

#include "lisp/Exceptions.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace vt {

class Krell_Watchdog
{
public:
    /// How often the tending function runs while an evaluation runs long.
    static constexpr uint64_t kTendMs = 50;

    class Scope;

    /// Charges the watchdog under way `steps`; throws Krell_LimitException
    /// past its steps or its time, or at once when it tripped before.
    /// Nothing while none is under way.
    static void charge(uint64_t steps)
    {
        if (s_active)
            s_active->take(steps);
    }
    /// Throws again what tripped the watchdog under way; else nothing.
    static void throwIfTripped()
    {
        if (s_active && s_active->_tripped)
            throw *s_active->_tripped;
    }
    /// Throws the limit, tripping the watchdog under way first.
    [[noreturn]] static void raise(const Krell_LimitException& limit);
    [[nodiscard]] static bool underWay() noexcept { return s_active != nullptr; }

    /// The function called while an evaluation under a time limit runs long;
    /// an empty one removes it. It must not evaluate.
    static void setTending(std::function<void()> tend);

    Krell_Watchdog(uint64_t steps, uint64_t milliseconds);

private:
    void take(uint64_t steps);

    static inline Krell_Watchdog* s_active = nullptr;
    /// Steps charged between two readings of the clock while steps are fast.
    static constexpr uint64_t kReadEvery = 8;
    /// Readings further apart than this: the steps are slow, and the clock
    /// is read at each from then on.
    static constexpr uint64_t kSlowReadingsUs = 1000;

    uint64_t _steps = 0;
    uint64_t _stepLimit;
    uint64_t _milliseconds;
    bool _started = false;
    uint64_t _sinceReading = 0;
    uint64_t _readEvery = kReadEvery;
    uint64_t _lastReadingUs = 0;
    uint64_t _startUs = 0;
    uint64_t _lastTendUs = 0;
    std::optional<Krell_LimitException> _tripped;
};

/// Begins a watchdog for the scope's lifetime, unless one is under way or
/// both figures are 0; then it does nothing.
class Krell_Watchdog::Scope
{
public:
    Scope(uint64_t steps, uint64_t milliseconds);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    std::optional<Krell_Watchdog> _own;
};

} // namespace vt
