// krell-run: evaluates a Lisp file with a fresh interpreter and prints the
// value of its last expression (an integer prints as its number).
//
//   krell-run program.lisp
#include "lisp/Exceptions.h"
#include "lisp/Krell.h"
#include "lisp/Register.h"
#include "platform/System.h"
#include "platform/stream/Stream.h"
#include "platform/text/Text.h"

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace vt;
    if (argc != 2) {
        std::fprintf(stderr, "usage: krell-run program.lisp\n");
        return 2;
    }
    return runGuarded([&] {
        registerLispTypes();
        Ref<Krell> lisp = make<Krell>();
        lisp->initializeEnvironment();
        Ref<Stream> stream = readStream(argv[1]);
        if (!stream)
            throw Exception(std::string("Could not open stream: ") + argv[1]);
        const std::string text = Krell::readAll(*stream);
        Ref<Krell_Environment> global(lisp->getEnvironment());
        Ref<Krell_Atom> value;
        for (Ref<Krell_Atom> e = lisp->parseExpression(text); e; e = lisp->readExpression(nullptr))
            value = lisp->evaluateIn(e, global);
        if (value && value->atom_type == Krell_Atom::ATOM_TYPE_INTEGER)
            printLine(intToText(value->value_number));
        else
            printLine(Krell::expressionToString(value.get()));
        return 0;
    });
}
