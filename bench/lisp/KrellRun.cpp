// krell-run: evaluates a Lisp file with a fresh interpreter and prints the
// value of its last expression (an integer prints as its number).
//
//   krell-run program.lisp
#include "bench/Arguments.h"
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
    const kxbench::Usage usage("krell-run", "krell-run PROGRAM",
                               "Evaluates PROGRAM, a Lisp file or a stream's URL, with a fresh "
                               "interpreter and prints the value of its last expression.");
    usage.answerHelp(argc, argv);
    if (argc != 2)
        usage.refuse("one program, not " + std::to_string(argc - 1) + " arguments");
    // A file whose name begins with "-" is still reached as ./-name.
    if (argv[1][0] == '-')
        usage.refuse("unknown option '" + std::string(argv[1]) + "'");
    if (argv[1][0] == '\0')
        usage.refuse("an empty program name");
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
