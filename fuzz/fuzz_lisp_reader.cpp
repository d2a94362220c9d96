// Bytes through the interpreter's reader, and what it reads through the
// printer.
#include "FuzzInput.h"
#include "lisp/Krell.h"
#include "lisp/Register.h"

#include <exception>

// Reads one input as a series of expressions in a fresh interpreter and prints each, discarding
// the text. A standard exception just ends the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (vt::registerLispTypes(), true);
    (void)registered;
    vt::Ref<vt::Krell> lisp(new vt::Krell());
    try {
        vt::Ref<vt::Krell_Atom> e =
            lisp->parseExpression(std::string(reinterpret_cast<const char*>(data), size));
        // Stops when the reader yields null, or after 1000 expressions to bound the work.
        for (int n = 0; e && n < 1000; ++n) {
            (void)vt::Krell::expressionToString(e.get());
            e = lisp->readExpression(nullptr);
        }
    } catch (const std::exception&) {
    }
    return 0;
}
