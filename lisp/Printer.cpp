// The printer: the text form of every atom.
#include "lisp/Krell.h"

#include "platform/System.h"
#include "platform/text/Text.h"

#include <vector>

namespace vt {

namespace {

using A = Krell_Atom;

void appendAtom(std::string& out, const Krell_Atom* a)
{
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
    default:
        out += "ATOM: " + intToText(a->atom_type);
        return;
    }
}

// Scripts can build structures nested far deeper than the C++ stack allows,
// so the printer keeps what is left to print on a stack of its own.
void appendPrinted(std::string& out, const Krell_Atom* root)
{
    struct Work
    {
        enum Kind : uint8_t
        {
            ATOM, ///< print the atom
            REST, ///< continue a list at this cell (after its first element)
            TEXT  ///< append the text
        } kind;
        const Krell_Atom* atom;
        const char* text;
    };
    std::vector<Work> work{{Work::ATOM, root, nullptr}};
    while (!work.empty()) {
        Work w = work.back();
        work.pop_back();
        const Krell_Atom* a = w.atom;
        switch (w.kind) {
        case Work::TEXT:
            out += w.text;
            continue;
        case Work::REST:
            if (a && a->atom_type == A::ATOM_TYPE_PAIR) {
                out += ' ';
                work.push_back({Work::REST, a->getCdr(), nullptr});
                work.push_back({Work::ATOM, a->getCar(), nullptr});
            } else if (a && a->atom_type != A::ATOM_TYPE_NIL) {
                out += " . ";
                work.push_back({Work::TEXT, nullptr, ")"});
                work.push_back({Work::ATOM, a, nullptr});
            } else {
                out += ')';
            }
            continue;
        case Work::ATOM:
            break;
        }
        if (!a) {
            out += "NIL";
        } else if (a->atom_type == A::ATOM_TYPE_PAIR) {
            out += '(';
            work.push_back({Work::REST, a->getCdr(), nullptr});
            work.push_back({Work::ATOM, a->getCar(), nullptr});
        } else if (a->atom_type == A::ATOM_TYPE_CLOSURE) {
            work.push_back({Work::ATOM, a->getCdr(), nullptr});
            work.push_back({Work::TEXT, nullptr, " "});
            work.push_back({Work::ATOM, a->getCar(), nullptr});
        } else {
            appendAtom(out, a);
        }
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
