// The printer: the text form of every atom.
#include "lisp/Krell.h"

#include "platform/System.h"
#include "platform/text/Text.h"

namespace vt {

namespace {

using A = Krell_Atom;

void appendPrinted(std::string& out, const Krell_Atom* a)
{
    if (!a) {
        out += "NIL";
        return;
    }
    switch (a->atom_type) {
    case A::ATOM_TYPE_NIL:
        out += "NIL";
        return;
    case A::ATOM_TYPE_SYMBOL:
        out += a->value_symbol;
        return;
    case A::ATOM_TYPE_INTEGER:
        out += intToText(a->value_number);
        return;
    case A::ATOM_TYPE_STRING:
        out += '"';
        out += a->value_symbol; // unescaped
        out += '"';
        return;
    case A::ATOM_TYPE_BUILTIN:
        out += "#<BUILTIN:";
        out += a->value_builtin ? a->value_builtin->Object::toString() : std::string("Null");
        out += ">";
        return;
    case A::ATOM_TYPE_PAIR: {
        out += '(';
        appendPrinted(out, a->getCar());
        const Krell_Atom* rest = a->getCdr();
        while (rest && rest->atom_type == A::ATOM_TYPE_PAIR) {
            out += ' ';
            appendPrinted(out, rest->getCar());
            rest = rest->getCdr();
        }
        if (rest && rest->atom_type != A::ATOM_TYPE_NIL) {
            out += " . ";
            appendPrinted(out, rest);
        }
        out += ')';
        return;
    }
    case A::ATOM_TYPE_CLOSURE:
        appendPrinted(out, a->getCar());
        out += ' ';
        appendPrinted(out, a->getCdr());
        return;
    default:
        out += "ATOM: " + intToText(a->atom_type);
        return;
    }
}

} // namespace

std::string Krell::expressionToString(const Krell_Atom* atom)
{
    std::string out;
    appendPrinted(out, atom);
    return out;
}

void Krell::printExpression(const Krell_Atom* atom)
{
    printLine(expressionToString(atom));
}

std::string Krell::GetAtomTypeAsString(int type)
{
    static const char* const names[] = {"INTEGER", "SYMBOL",  "NIL",   "PAIR",
                                        "BUILTIN", "CLOSURE", "MACRO", "STRING"};
    return type >= 1 && type <= 8 ? names[type - 1] : "Unknown";
}

} // namespace vt
