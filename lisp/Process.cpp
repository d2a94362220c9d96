#include "lisp/Process.h"

#include "lisp/Exceptions.h"
#include "platform/Time.h"

namespace vt {

namespace {

// Ids come from one counter for the whole program and are never reused.
int g_lastPid = 0;

} // namespace

Krell_Process::Krell_Process()
{
    updateHalt();
}

int Krell_Process::execute(double budget)
{
    double elapsed = 0.0;
    double last = static_cast<double>(millis());
    if (_isSleeping) {
        if (last < static_cast<double>(_sleepUntil))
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
    while (elapsed < budget && isRunning() && !isFinished() && !isSleeping()) {
        // A clock that stands still never spends the budget, and a script
        // that never pauses would take every slice it is given.
        if (_stepsSinceYield >= kStepLimit)
            throw Krell_LimitException::steps(kStepLimit);
        ++_stepsSinceYield;
        _isFinished = evaluateCurrentExpression();
        // Time between the two readings is not counted.
        elapsed += static_cast<double>(millis()) - last;
        last = static_cast<double>(millis());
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
    }
    return p;
}

} // namespace vt
