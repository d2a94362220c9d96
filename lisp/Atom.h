#pragma once
// Krell_Atom: the one tagged value type of the Krell interpreter.
//
// Every Lisp value is an atom whose type code says which field holds it:
//
//   untyped (0)  what makeAtom gives and "()" reads as; not NIL, holds nothing
//   INTEGER (1)  value_number, a signed 64-bit integer
//   SYMBOL  (2)  value_symbol: the name in upper case; special_symbol: the
//                special-form code an interned symbol carries once read
//   NIL     (3)  the one NIL atom of the program; value_symbol "NIL"; its pair
//                is empty
//   PAIR    (4)  value_pair: car and cdr; a list is a chain of pairs linked
//                through the cdr and ended by NIL
//   BUILTIN (5)  value_builtin: the function object
//   CLOSURE (6)  car = parameter list, cdr = body forms, _environment = the
//   MACRO   (7)  environment the closure or macro was made in
//   STRING  (8)  value_symbol: the text, case kept
//
// An atom's pair is part of the atom, so a pair's identity is its atom's.
// Environments bind names, not atoms: every distinct name text has one
// process-wide Krell_Name record, and a symbol atom caches its record, so
// bindings compare names by pointer.
//
// Atoms are used on the main thread only.

#include "lisp/Memory.h"
#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vt {

class Krell_Atom;
class Krell_Callable;
class Krell_Environment;

/// A binding name. One record per distinct text for the whole program; never freed.
struct Krell_Name
{
    std::string text;
    /// Bindings of this name held by live environments that have a parent. While
    /// it is 0 no such environment binds the name, and a lookup goes straight to
    /// the root of its chain.
    uint32_t shadowCount = 0;
    /// Where the name was last found in a large environment (checked before use).
    const Krell_Environment* hintEnv = nullptr;
    uint32_t hintSlot = 0;
};

/// The name record of a text, made on first use.
Krell_Name* internName(std::string_view text);

/// The two cells of an atom: element 0 is the car, element 1 the cdr.
struct Krell_Pair
{
    Ref<Krell_Atom> atom[2];
};

class Krell_Atom final : public Object
{
    VT_CLASS(Krell_Atom, Object)
    KRELL_POOLED(Krell_Atom)

    static constexpr uint8_t ATOM_TYPE_INTEGER = 1;
    static constexpr uint8_t ATOM_TYPE_SYMBOL = 2;
    static constexpr uint8_t ATOM_TYPE_NIL = 3;
    static constexpr uint8_t ATOM_TYPE_PAIR = 4;
    static constexpr uint8_t ATOM_TYPE_BUILTIN = 5;
    static constexpr uint8_t ATOM_TYPE_CLOSURE = 6;
    static constexpr uint8_t ATOM_TYPE_MACRO = 7;
    static constexpr uint8_t ATOM_TYPE_STRING = 8;

    static constexpr uint8_t SYMBOL_QUOTE = 1;
    static constexpr uint8_t SYMBOL_DEFMACRO = 2;
    static constexpr uint8_t SYMBOL_DEFINE = 3;
    static constexpr uint8_t SYMBOL_PROGN = 4;
    static constexpr uint8_t SYMBOL_SETQ = 5;
    static constexpr uint8_t SYMBOL_LAMBDA = 6;
    static constexpr uint8_t SYMBOL_IF = 7;
    static constexpr uint8_t SYMBOL_APPLY = 8;
    static constexpr uint8_t SYMBOL_SUSPEND = 9;
    static constexpr uint8_t SYMBOL_WHEN = 10;
    static constexpr uint8_t SYMBOL_UNLESS = 11;
    static constexpr uint8_t SYMBOL_DEFUN = 12;

    /// Counted for the collector's pace (Collector.h).
    Krell_Atom() noexcept;
    ~Krell_Atom() override;
    Krell_Atom(const Krell_Atom&) = delete;
    Krell_Atom& operator=(const Krell_Atom&) = delete;

    uint8_t atom_type = 0;
    uint8_t special_symbol = 0;
    Krell_Pair value_pair;
    std::string value_symbol;
    int64_t value_number = 0;
    Ref<Krell_Callable> value_builtin;
    Ref<Krell_Environment> _environment;

    // The getters return borrowed pointers (Null where a cell is empty): valid
    // while the atom holds what they point to.

    /// Stores `set` as the car first when it is not Null; returns the car.
    Krell_Atom* car(const Ref<Krell_Atom>& set = nullptr);
    [[nodiscard]] Krell_Atom* getCar() const noexcept { return value_pair.atom[0].get(); }
    [[nodiscard]] Krell_Pair& getPair() noexcept { return value_pair; }
    /// As car, for the cdr.
    Krell_Atom* cdr(const Ref<Krell_Atom>& set = nullptr);
    [[nodiscard]] Krell_Atom* getCdr() const noexcept { return value_pair.atom[1].get(); }
    [[nodiscard]] Krell_Atom* caar() const noexcept;
    [[nodiscard]] Krell_Atom* cddr() const noexcept;
    [[nodiscard]] Krell_Atom* caaar() const noexcept;
    [[nodiscard]] Krell_Atom* cdddr() const noexcept;
    /// The letters apply left to right: cdr of the car.
    [[nodiscard]] Krell_Atom* cadr() const noexcept;
    /// Car of the cdr: the second element of a list.
    [[nodiscard]] Krell_Atom* cdar() const noexcept;
    /// Car of the cdr of the cdr: the third element of a list.
    [[nodiscard]] Krell_Atom* cddar() const noexcept;

    [[nodiscard]] bool nilp() const noexcept { return atom_type == ATOM_TYPE_NIL; }
    /// True for a proper list: following the cdrs reaches NIL.
    [[nodiscard]] bool listp() const noexcept;
    [[nodiscard]] bool isNil() const noexcept { return nilp(); }
    [[nodiscard]] bool isAtomType(int type) const noexcept { return atom_type == type; }
    [[nodiscard]] bool isPairAtom() const noexcept { return atom_type == ATOM_TYPE_PAIR; }
    [[nodiscard]] bool isSymbolAtom() const noexcept { return atom_type == ATOM_TYPE_SYMBOL; }
    [[nodiscard]] bool isMacroAtom() const noexcept { return atom_type == ATOM_TYPE_MACRO; }
    [[nodiscard]] bool isList() const noexcept { return listp(); }
    [[nodiscard]] bool isCallable() const noexcept
    {
        return atom_type == ATOM_TYPE_BUILTIN || atom_type == ATOM_TYPE_CLOSURE;
    }
    /// A new atom with the same fields and a new pair holding the same car and cdr.
    [[nodiscard]] Ref<Krell_Atom> copy() const;
    /// Writes "Object sploded" to the debug output; nothing else.
    void Destroy() const;

    /// The name this atom binds or is looked up by: a symbol's cached record,
    /// else the record of value_symbol.
    [[nodiscard]] Krell_Name* nameKey() const;
    /// Sets the cached name record (makers of symbols only).
    void setNameKey(Krell_Name* name) noexcept { _name = name; }

private:
    friend class KrellCollector;
    friend class KrellCollectorPass;
    mutable Krell_Name* _name = nullptr;
    uint32_t _gcEpoch = 0;
    int32_t _gcRefs = 0;
};

/// True for Null and for the NIL atom: both end a list.
inline bool isNilAtom(const Krell_Atom* atom) noexcept
{
    return !atom || atom->atom_type == Krell_Atom::ATOM_TYPE_NIL;
}

} // namespace vt
