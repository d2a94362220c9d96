// Bytes read and evaluated as a script process under a small budget on a
// clock that moves on with every reading, with a step watchdog and a depth
// limit of its own on what runs to completion inside a step (the interpreter
// has none by default); the built-ins that reach the console are left out.
// One interpreter serves every input, each input in a fresh copy of its
// global bindings: loading the library for each input would cost forty
// times the evaluation.
#include "FuzzInput.h"
#include "lisp/AtomMap.h"
#include "lisp/Collector.h"
#include "lisp/Environment.h"
#include "lisp/Krell.h"
#include "lisp/Process.h"
#include "lisp/Register.h"
#include "platform/Time.h"

#include <exception>

namespace {

/// Every reading moves the clock on by a millisecond, so a budget ends
/// after a known number of readings whatever the input does.
class TickingClock final : public vt::Clock
{
public:
    uint64_t millis() override { return (_us += 1000) / 1000; }
    uint64_t micros() override { return _us += 1000; }
    void delayMicros(uint64_t us) override { _us += us; }

private:
    uint64_t _us = 1000 * 1000;
};

/// What an input may take, far below the interpreter's defaults: each input
/// must end in milliseconds.
constexpr vt::Krell::Limits kLimits{100000, 10000};

} // namespace

/// The interpreter every input runs in. Each new name an input uses stays
/// interned, and the collector's passes walk all that is interned, so over
/// millions of inputs one interpreter would grow without end and its passes
/// slow to seconds: it is made afresh once its symbol table has grown.
struct Interpreter
{
    vt::Krell* lisp = nullptr;
    vt::Krell_Environment* pristine = nullptr;
    int symbolsAtStart = 0;

    void make()
    {
        if (lisp) {
            lisp->setEnvironment(nullptr);
            pristine->release();
            lisp->release();
            vt::KrellCollector::collect();
        }
        lisp = new vt::Krell();
        lisp->retain();
        lisp->setLimits(kLimits);
        lisp->initializeEnvironment();
        for (const char* quiet : {"PRINT", "PRINT-EXPRESSION", "DEBUGLOG"})
            lisp->getEnvironment()->set(lisp->makeSymbol(quiet).get(), vt::Krell::makeNil());
        pristine = lisp->getEnvironment();
        pristine->retain();
        symbolsAtStart = lisp->getSymbolTable()->size();
    }
    void makeIfGrown()
    {
        if (!lisp || lisp->getSymbolTable()->size() > symbolsAtStart + 20000)
            make();
    }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TickingClock clock;
    static const bool ready = (vt::registerLispTypes(), vt::setClock(&clock), true);
    (void)ready;
    // Never destroyed: the interpreter outlives the input, and must not be
    // torn down after the collector's own statics at exit.
    static Interpreter* in = new Interpreter;
    in->makeIfGrown();
    vt::Krell* lisp = in->lisp;
    vt::Krell_Environment* pristine = in->pristine;
    lisp->setEnvironment(pristine->copy());
    try {
        vt::Ref<vt::Krell_Atom> e =
            lisp->parseExpression(std::string(reinterpret_cast<const char*>(data), size));
        if (!e)
            return 0;
        vt::Ref<vt::Krell_Process> p = lisp->createProcess(e, nullptr);
        p->startProcess();
        for (int slice = 0; slice < 4 && !p->isFinished(); ++slice)
            p->execute(20.0);
    } catch (const std::exception&) {
        // A script that fails ends with its error: a clear failure.
    }
    return 0;
}
