// The printer: the text form of every atom.
#include "lisp/Krell.h"

#include "lisp/Watchdog.h"
#include "platform/System.h"
#include "platform/text/Text.h"

#include <cstdint>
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

/// Characters made between two charges to the watchdog.
constexpr size_t kChargeEvery = 4096;

// Scripts can build structures nested far deeper than the C++ stack allows,
// so the printer keeps what is left to print on a stack of its own. A few
// conses share their parts into structures of billions of leaves: the walk
// stops once `limit` characters are made, and is charged to the watchdog
// under way as it goes.
void appendPrinted(std::string& out, const Krell_Atom* root, size_t limit)
{
    size_t charged = out.size();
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
    while (!work.empty() && out.size() < limit) {
        if (out.size() - charged >= kChargeEvery) {
            Krell_Watchdog::charge(out.size() - charged);
            charged = out.size();
        }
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
    Krell_Watchdog::charge(out.size() - charged);
}

} // namespace

std::string Krell::expressionToString(const Krell_Atom* atom)
{
    std::string out;
    appendPrinted(out, atom, SIZE_MAX);
    return out;
}

std::string Krell::expressionToString(const Krell_Atom* atom, size_t limit)
{
    std::string out;
    appendPrinted(out, atom, limit + 1);
    if (out.size() > limit) {
        out.resize(limit);
        out += " ... [cut at " + intToText(static_cast<int64_t>(limit)) + " characters]";
    }
    return out;
}

void Krell::printExpression(const Krell_Atom* atom)
{
    writeLine(expressionToString(atom));
}

void Krell::writeLine(const std::string& line)
{
    // Writing costs as making does: a line of a million characters is a
    // million steps.
    Krell_Watchdog::charge(line.size() + 1);
    printLine(line);
}

std::string Krell::GetAtomTypeAsString(int type)
{
    static const char* const names[] = {"INTEGER", "SYMBOL",  "NIL",   "PAIR",
                                        "BUILTIN", "CLOSURE", "MACRO", "STRING"};
    return type >= 1 && type <= 8 ? names[type - 1] : "Unknown";
}

} // namespace vt
