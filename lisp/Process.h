#pragma once
// Krell_Process: an interpreter that evaluates one expression cooperatively.
//
// Each execute(budget) runs evaluation steps until the budget in milliseconds
// is spent, the process stops running, finishes or goes to sleep; the budget
// is tested before each step, so the last step may end after it. The time is
// read on the clock's microseconds after every step, so all of it counts,
// a collector pass run by a step included. A slice also ends after
// kSliceStepsPerMs steps per millisecond of budget, so that it ends on a
// clock that stands still. Nothing ends a process that never pauses: it
// runs slice by slice until it finishes or is killed. Under limits with a
// watchdog, a slice holds one for what its steps set off (an evaluation a
// script function starts, a structure printed), which its own steps do not
// charge (Watchdog.h). A process shares the symbol table of the
// interpreter it was spawned from, and its limits, and has its own stack,
// expression and current environment.
//
// States: created (not running) -> startProcess -> running; pause and
// SUSPEND stop it, resume starts it again; sleepFor makes it wait for a wake
// time on the millisecond clock; finished once its expression is evaluated.

#include "lisp/Krell.h"
#include "platform/Sanitizer.h"

#include <cstdint>

namespace vt {

class Krell_Process : public Krell
{
    VT_CLASS(Krell_Process, Krell)
public:
    Krell_Process();

    [[nodiscard]] bool isRunning() const noexcept { return _isRunning; }
    [[nodiscard]] bool isFinished() const noexcept { return _isFinished; }
    [[nodiscard]] bool isSleeping() const noexcept { return _isSleeping; }
    [[nodiscard]] int getPID() const noexcept { return _pid; }
    [[nodiscard]] int64_t getSleepUntil() const noexcept { return _sleepUntil; }
    /// Steps run since the process last stopped running or went to sleep,
    /// over any number of slices.
    [[nodiscard]] uint64_t stepsWithoutPause() const noexcept { return _stepsSinceYield; }

    /// Steps a slice may take per millisecond of its budget: several times
    /// what the build runs of a tail loop on the development machine (5,000
    /// to 6,500 a millisecond optimised; about 90 under the address
    /// sanitizer, which runs the interpreter some seventy times slower;
    /// bench/lisp/limits_bench), so that on a clock that moves the budget
    /// ends the slice first, and on one that stands still a slice takes a
    /// few times its budget.
    static constexpr double kSliceStepsPerMs = KX_ADDRESS_SANITIZER ? 800 : 20000;

    /// Runs steps as long as the budget lasts and the process may run; returns
    /// 0. An exception of a step passes out; the process keeps its state.
    int execute(double budget);
    void startProcess();
    /// The process stops running (the SUSPEND form calls it).
    void stopProcess() override;
    void pause();
    void resume();
    /// Sleeps until the clock reaches now + milliseconds; returns that time.
    int64_t sleepFor(int milliseconds);

    /// A new process with the next id; spawned from `parent` (when not Null)
    /// it evaluates in a new child of the parent's current environment and
    /// shares its symbol table and takes its limits.
    static Ref<Krell_Process> SpawnProcess(Krell* parent);

protected:
    [[nodiscard]] bool evaluationUnderWay() const noexcept override
    {
        return Krell::evaluationUnderWay() || !_isFinished;
    }

private:
    void updateHalt() noexcept
    {
        _haltSteps = !_isRunning || _isSleeping;
        if (_haltSteps)
            _stepsSinceYield = 0; // a pause ends a run of steps
    }

    int _pid = 0;
    bool _isRunning = false;
    bool _isFinished = false;
    bool _isSleeping = false;
    int64_t _sleepUntil = -1;
    /// Steps since the process last stopped running or went to sleep.
    uint64_t _stepsSinceYield = 0;
};

} // namespace vt
