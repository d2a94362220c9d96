#include "lisp/Process.h"

#include "lisp/Watchdog.h"
#include "platform/Time.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

// Ids come from one counter for the whole program and are never reused.
int g_lastPid = 0;

/// Steps a slice of the budget may take: at least one.
uint64_t sliceStepCap(double budget)
{
    const double cap = std::ceil(budget * Krell_Process::kSliceStepsPerMs);
    return cap >= 1e18 ? UINT64_MAX : std::max<uint64_t>(1, static_cast<uint64_t>(cap));
}

} // namespace

Krell_Process::Krell_Process()
{
    updateHalt();
}

int Krell_Process::execute(double budget)
{
    if (_isSleeping) {
        if (static_cast<double>(millis()) < static_cast<double>(_sleepUntil))
            return 0;
        _isSleeping = false;
        _sleepUntil = 0;
        updateHalt();
    }
    struct BudgetScope
    {
        bool& flag;
        bool saved;
        ~BudgetScope() { flag = saved; }
    } scope{_endStepAfterCall, _endStepAfterCall};
    _endStepAfterCall = true;
    // Its own steps are the budget's; what they set off (a handler a script
    // function fires, a structure printed) is the watchdog's.
    Krell_Watchdog::Scope watch(_limits.steps, _limits.milliseconds);
    // Microseconds: a budget of a fraction of a millisecond is spent as it
    // is used, not when the millisecond clock next moves.
    const double budgetUs = budget * 1000.0;
    const uint64_t cap = budget > 0 ? sliceStepCap(budget) : 0;
    const uint64_t start = clock().micros();
    double elapsed = 0.0;
    for (uint64_t steps = 0;
         steps < cap && elapsed < budgetUs && isRunning() && !isFinished() && !isSleeping();
         ++steps) {
        ++_stepsSinceYield;
        _isFinished = evaluateCurrentExpression();
        Krell_Watchdog::throwIfTripped(); // a stop inside the step stops it too
        elapsed = static_cast<double>(clock().micros() - start);
    }
    return 0;
}

void Krell_Process::startProcess()
{
    _isRunning = true;
    updateHalt();
}

void Krell_Process::stopProcess()
{
    _isRunning = false;
    updateHalt();
}

void Krell_Process::pause()
{
    _isRunning = false;
    updateHalt();
}

void Krell_Process::resume()
{
    _isRunning = true;
    updateHalt();
}

int64_t Krell_Process::sleepFor(int milliseconds)
{
    _isSleeping = true;
    _sleepUntil = static_cast<int64_t>(millis()) + milliseconds;
    updateHalt();
    return _sleepUntil;
}

Ref<Krell_Process> Krell_Process::SpawnProcess(Krell* parent)
{
    Ref<Krell_Process> p = make<Krell_Process>();
    p->_pid = ++g_lastPid;
    if (parent) {
        p->_environment = Krell_Environment::Create(parent->_environment);
        p->symbolTable = parent->symbolTable;
        p->_symQuote = parent->_symQuote;
        p->_symProgn = parent->_symProgn;
        p->_symT = parent->_symT;
        p->_limits = parent->_limits;
    }
    return p;
}

} // namespace vt
