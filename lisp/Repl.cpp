#include "lisp/Repl.h"

#include "lisp/ConsoleColor.h"
#include "lisp/Exceptions.h"
#include "platform/System.h"

#include <exception>

namespace vt {

Krell_REPL::Krell_REPL() : _lisp(make<Krell>())
{
    _lisp->initializeEnvironment();
    _global = _lisp->getEnvironment();
}

void Krell_REPL::addFunction(const std::string& name, Ref<Krell_Atom> value)
{
    _lisp->getEnvironment()->set(_lisp->makeSymbol(name).get(), std::move(value));
}

void Krell_REPL::run()
{
    std::string line;
    while (readLine("> ", line)) {
        if (line == "exit")
            immediateExit(0);
        evaluateLine(line);
    }
}

void Krell_REPL::evaluateLine(const std::string& line)
{
    const char* label = nullptr;
    std::string message;
    try {
        Ref<Krell_Atom> expression = _lisp->parseExpression(line + '\0');
        if (!expression)
            return;
        consoleWrite("=> ");
        Ref<Krell_Atom> value = _lisp->evaluateIn(expression, _global);
        Krell::printExpression(value.get());
        consoleWrite("\n");
        return;
    } catch (const Krell_SyntaxErrorException& e) {
        label = "%rSyntax error: %n";
        message = e.toString();
    } catch (const Krell_ArgumentException& e) {
        label = "%rArgument error: %n";
        message = e.toString();
    } catch (const Krell_UnexpectedTypeException& e) {
        label = "%rUnexpected type error: %n";
        message = e.toString();
    } catch (const Krell_UnboundSymbolException& e) {
        label = "%rUnbound symbol: %n";
        message = e.toString();
    } catch (const Krell_LimitException& e) {
        // Only where the embedder set limits on the loop's interpreter, or
        // evaluations nested too deep: the form is dropped, the loop goes on.
        label = "%rLimit reached: %n";
        message = e.toString();
    } catch (const std::exception& e) {
        // Any other failure of a form ("SUSPEND only works in process mode",
        // a stream that does not open) is said too: the session's
        // definitions stay, and only the end of the input ends the loop.
        label = "%rError: %n";
        message = e.what();
    } catch (...) {
        label = "%rError: %n";
        message = "an exception of an unknown kind";
    }
    consoleWriteLine(label + message);
    // Leftover frames would take the next line's value; start afresh.
    _lisp->reset();
    _lisp->setEnvironment(_global);
}

} // namespace vt
