/*
 * Binds C++ members to run-time records through templates. registerClass creates a class record
 * and returns a ClassBuilder, whose field() and method() calls wrap member pointers in
 * MemberAccess and MethodInvoker objects. At run time those check the object's C++ type and use
 * ValueTraits to convert between members and boxed values, numbers travelling as text. The
 * ClassSlot of each type links it to its record and also marks it as registered, so base classes
 * must go first.
 */
#pragma once
// Registering classes with the run-time type information.
//
//   registerClass<GameKernel>("GameKernel")
//       .field("_nextServiceId", &GameKernel::_nextServiceId)
//       .method("getServiceByName", &GameKernel::getServiceByName);
//
// The super class is the one the class names in VT_CLASS and must be
// registered first. Registering a class a second time does nothing, so
// module registration functions may be called more than once.

#include "platform/Exception.h"
#include "platform/reflect/Class.h"
#include "platform/text/Text.h"

#include <map>
#include <type_traits>

namespace vt {

// Owns the class records for the life of the program. A record's address is its identity, so
// records are not replaced or removed once added.
class TypeRegistry
{
public:
    static TypeRegistry& instance();

    const Class* find(std::string_view name) const noexcept;
    const Class* primitive(ValueKind kind) const noexcept;
    const Class* objectClass() const noexcept { return _object; }
    /// Every class record in registration order.
    const std::vector<const Class*>& all() const noexcept { return _order; }

    Class* add(std::string name, const Class* super, std::string metadata, Class::Factory factory);

private:
    TypeRegistry();
    // The owning references; the pointers in _order, _primitives and _object rely on them.
    std::map<std::string, Ref<Class>> _byLowerName;
    std::vector<const Class*> _order;
    // Indexed by ValueKind. The Void entry stays null, as the constructor makes no record for it.
    const Class* _primitives[9] = {};
    const Class* _object = nullptr;
};

// ---------------------------------------------------------------------------
// Value conversions between C++ members and boxed values
// ---------------------------------------------------------------------------

template <class T, class = void>
struct ValueTraits;

// Integers and enums are told apart by size alone, so bool and uint8_t are both Byte and
// signedness is not recorded. Values pass through int64_t and are cut to the member's width:
// storing 300 in a uint8_t leaves 44.
template <class T>
struct ValueTraits<T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>>>
{
    static constexpr ValueKind kind = sizeof(T) == 1   ? ValueKind::Byte
                                      : sizeof(T) == 2 ? ValueKind::Short
                                      : sizeof(T) == 4 ? ValueKind::Int
                                                       : ValueKind::Long;
    static const Class* type() { return Class::primitive(kind); }
    static T fromInt(int64_t v)
    {
        // Any non-zero number becomes true, so a bool set to 2 reads back as 1.
        if constexpr (std::is_same_v<T, bool>)
            return v != 0;
        else
            return static_cast<T>(v);
    }
    static T fromObject(const Ref<Object>& v) { return fromInt(textToInt(textOf(v))); }
    static T fromText(std::string_view t) { return fromInt(textToInt(t)); }
    static Ref<Object> toObject(T v) { return box(intToText(toInt(v))); }
    static int64_t toInt(T v) { return static_cast<int64_t>(v); }
    static double toFloat(T v) { return static_cast<double>(toInt(v)); }
    // The fraction is dropped towards zero: 2.9 gives 2 and -2.9 gives -2.
    static T fromFloat(double v) { return fromInt(static_cast<int64_t>(v)); }
};

template <class T>
struct ValueTraits<T, std::enable_if_t<std::is_floating_point_v<T>>>
{
    static constexpr ValueKind kind = sizeof(T) == 4 ? ValueKind::Float : ValueKind::Double;
    static const Class* type() { return Class::primitive(kind); }
    static T fromObject(const Ref<Object>& v) { return static_cast<T>(textToFloat(textOf(v))); }
    static T fromText(std::string_view t) { return static_cast<T>(textToFloat(t)); }
    static Ref<Object> toObject(T v)
    {
        if constexpr (sizeof(T) == 4)
            return box(floatToText(v));
        else
            return box(doubleToText(v));
    }
    static int64_t toInt(T v) { return static_cast<int64_t>(v); }
    static double toFloat(T v) { return v; }
    static T fromInt(int64_t v) { return static_cast<T>(v); }
    static T fromFloat(double v) { return static_cast<T>(v); }
};

// Numeric access to a string member parses its text, and a numeric write replaces the whole
// string: setInt with 12 stores "12".
template <>
struct ValueTraits<std::string>
{
    static constexpr ValueKind kind = ValueKind::String;
    static const Class* type() { return Class::primitive(kind); }
    static std::string fromObject(const Ref<Object>& v) { return textOf(v); }
    static std::string fromText(std::string_view t) { return std::string(t); }
    static Ref<Object> toObject(const std::string& v) { return box(v); }
    static int64_t toInt(const std::string& v) { return textToInt(v); }
    static double toFloat(const std::string& v) { return textToFloat(v); }
    static std::string fromInt(int64_t v) { return intToText(v); }
    static std::string fromFloat(double v) { return doubleToText(v); }
};

[[noreturn]] void throwWrongObjectClass(const Class* wanted, const Object* got);

// Called while a field or method is being registered, so the declared type recorded is the one
// known at that moment. Register U first, or the record of an ancestor is stored for good.
template <class U>
const Class* staticClassOf()
{
    return U::staticClass();
}

// Shares ownership of the object. The check is on the C++ type, so subclasses pass, and Null
// passes without a check.
template <class U>
struct ValueTraits<Ref<U>>
{
    static constexpr ValueKind kind = ValueKind::Object;
    static const Class* type() { return staticClassOf<U>(); }
    static Ref<U> fromObject(const Ref<Object>& v)
    {
        if (!v)
            return nullptr;
        U* p = dynamic_cast<U*>(v.get());
        if (!p)
            throwWrongObjectClass(type(), v.get());
        return Ref<U>(p);
    }
    // The text is boxed as an object first, so this throws unless U is a type that such a text
    // object can be cast to.
    static Ref<U> fromText(std::string_view t) { return fromObject(box(std::string(t))); }
    static Ref<Object> toObject(const Ref<U>& v) { return Ref<Object>(v); }
    static int64_t toInt(const Ref<U>& v) { return textToInt(textOf(v.get())); }
    static double toFloat(const Ref<U>& v) { return textToFloat(textOf(v.get())); }
    // A number cannot stand for an object, so a numeric write clears the reference.
    static Ref<U> fromInt(int64_t) { return nullptr; }
    static Ref<U> fromFloat(double) { return nullptr; }
};

/// Non-owning pointers are for owners that outlive the holder; the value
/// handed in must stay alive elsewhere.
template <class U>
struct ValueTraits<U*, std::enable_if_t<std::is_base_of_v<Object, U>>>
{
    static constexpr ValueKind kind = ValueKind::Object;
    static const Class* type() { return staticClassOf<std::remove_const_t<U>>(); }
    // Hands out the bare pointer and takes no reference, so `v` or another owner has to keep the
    // object alive while the pointer is in use.
    static U* fromObject(const Ref<Object>& v)
    {
        if (!v)
            return nullptr;
        U* p = dynamic_cast<U*>(v.get());
        if (!p)
            throwWrongObjectClass(type(), v.get());
        return p;
    }
    // Unlike the Ref version, text is not boxed: the new object would have no owner left once the
    // conversion returned. The pointer becomes null instead.
    static U* fromText(std::string_view) { return nullptr; }
    static Ref<Object> toObject(U* v)
    {
        // The const is dropped because boxed values are held as plain Object references; the
        // result is the same object, not a copy.
        return Ref<Object>(const_cast<std::remove_const_t<U>*>(v));
    }
    static int64_t toInt(U* v) { return textToInt(textOf(v)); }
    static double toFloat(U* v) { return textToFloat(textOf(v)); }
    static U* fromInt(int64_t) { return nullptr; }
    static U* fromFloat(double) { return nullptr; }
};

[[noreturn]] void throwWrongOwner(const Class* owner, const Object* got);

// A null `obj` also fails the cast and throws, so callers can use the result without a test.
// `owner` serves only the error message; the C++ type C decides.
template <class C>
C* ownerCast(Object* obj, const Class* owner)
{
    C* p = dynamic_cast<C*>(obj);
    if (!p)
        throwWrongOwner(owner, obj);
    return p;
}
template <class C>
const C* ownerCast(const Object* obj, const Class* owner)
{
    const C* p = dynamic_cast<const C*>(obj);
    if (!p)
        throwWrongOwner(owner, obj);
    return p;
}

// The one FieldAccess implementation here, made once per class and member type. M selects the
// conversion at compile time, and each access goes through ref(), which checks the object first.
template <class C, class M>
class MemberAccess final : public FieldAccess
{
public:
    MemberAccess(M C::*member, const Class* owner) : _member(member), _owner(owner) {}
    using VT = ValueTraits<M>;

    Ref<Object> get(const Object* o) const override { return VT::toObject(ref(o)); }
    // The right side of an assignment is evaluated first, so a value that cannot be converted
    // throws before the owner is checked. In both cases the member keeps its old value.
    void set(Object* o, const Ref<Object>& v) const override { ref(o) = VT::fromObject(v); }
    void setText(Object* o, std::string_view t) const override { ref(o) = VT::fromText(t); }
    int64_t getInt(const Object* o) const override { return VT::toInt(ref(o)); }
    void setInt(Object* o, int64_t v) const override { ref(o) = VT::fromInt(v); }
    double getFloat(const Object* o) const override { return VT::toFloat(ref(o)); }
    void setFloat(Object* o, double v) const override { ref(o) = VT::fromFloat(v); }

private:
    M& ref(Object* o) const { return ownerCast<C>(o, _owner)->*_member; }
    const M& ref(const Object* o) const { return ownerCast<C>(o, _owner)->*_member; }
    M C::*_member;
    const Class* _owner;
};

// Strips reference and const, so a parameter declared const std::string& uses the traits of
// std::string.
template <class A>
using ArgT = std::remove_cv_t<std::remove_reference_t<A>>;

// An index past the end converts Null, as if the caller had passed it; surplus arguments are
// ignored. The result is returned by value, so a reference parameter binds to a temporary that
// lives until the call is over.
template <class A>
ArgT<A> convertArgument(const std::vector<Ref<Object>>& args, size_t index)
{
    static const Ref<Object> none;
    return ValueTraits<ArgT<A>>::fromObject(index < args.size() ? args[index] : none);
}

// A void method has a null result type rather than a record of kind Void.
template <class R>
const Class* resultTypeOf()
{
    if constexpr (std::is_void_v<R>)
        return nullptr;
    else
        return ValueTraits<ArgT<R>>::type();
}

// Turns a list of boxed arguments into a real C++ call. The parameter types are fixed at compile
// time, so the one plain function pointer stored in Method carries all of them.
template <class Fn, class C, class R, class... A>
struct MethodInvoker
{
    static Ref<Object> call(const void* fnp, Object* obj, const std::vector<Ref<Object>>& args)
    {
        // Valid only because addMethod stores an Fn and picks the invoker for that same Fn.
        const Fn& fn = *static_cast<const Fn*>(fnp);
        C* self = ownerCast<C>(obj, ClassSlot<C>::value);
        // The index sequence pairs each parameter type with its position: for two parameters it
        // expands to positions 0 and 1.
        return callWith(fn, self, args, std::index_sequence_for<A...>{});
    }
    template <size_t... I>
    static Ref<Object> callWith(const Fn& fn, C* self, const std::vector<Ref<Object>>& args,
                                std::index_sequence<I...>)
    {
        // A void call yields no value to box, hence the two branches. The order in which arguments
        // are converted is unspecified, so with two bad ones either may be reported.
        if constexpr (std::is_void_v<R>) {
            (self->*fn)(convertArgument<A>(args, I)...);
            return nullptr;
        } else {
            return ValueTraits<ArgT<R>>::toObject((self->*fn)(convertArgument<A>(args, I)...));
        }
    }
};

// Collects members for one class record in chained calls. With a null record each call does
// nothing, which keeps a repeated registration from adding members twice.
template <class T>
class ClassBuilder
{
public:
    explicit ClassBuilder(Class* c) : _c(c) {}

    /// Declares a field of T (or of a base, for a field T re-exposes).
    template <class M, class C>
    ClassBuilder& field(std::string_view name, M C::*member, std::string_view metadata = {})
    {
        static_assert(std::is_base_of_v<C, T>, "field must belong to the class");
        // The member pointer is converted to one of T even when a base declares it, so access
        // through this field demands a T and not merely the base.
        if (_c)
            _c->addField(std::make_unique<Field>(
                std::string(name), ValueTraits<M>::type(), std::string(metadata), _c,
                std::make_unique<MemberAccess<T, M>>(static_cast<M T::*>(member), _c)));
        return *this;
    }

    template <class R, class C, class... A>
    ClassBuilder& method(std::string_view name, R (C::*fn)(A...))
    {
        return addMethod<decltype(fn), R, A...>(name, fn);
    }
    template <class R, class C, class... A>
    ClassBuilder& method(std::string_view name, R (C::*fn)(A...) const)
    {
        return addMethod<decltype(fn), R, A...>(name, fn);
    }

    // Reads the slot rather than _c, so it gives the record after a repeated registration too.
    [[nodiscard]] const Class* get() const noexcept { return ClassSlot<T>::value; }

private:
    template <class Fn, class R, class... A>
    ClassBuilder& addMethod(std::string_view name, Fn fn)
    {
        if (!_c)
            return *this;
        // A member function pointer does not fit in a void pointer, so it is copied to the heap
        // and its address is stored instead. The shared_ptr still deletes it as an Fn.
        auto stored = std::make_shared<Fn>(fn);
        std::vector<const Class*> argTypes{ValueTraits<ArgT<A>>::type()...};
        _c->addMethod(std::make_unique<Method>(std::string(name), std::move(argTypes),
                                               resultTypeOf<R>(), _c,
                                               &MethodInvoker<Fn, T, R, A...>::call,
                                               std::shared_ptr<const void>(stored, stored.get())));
        return *this;
    }

    Class* _c;
};

// Its address serves as the Factory of a record, so T needs a default constructor that can be
// reached from here.
template <class T>
Ref<Object> defaultFactory()
{
    return Ref<Object>(new T());
}

/// Registers T under `name` with its metadata text; the super class is
/// T::Super. A second registration of T returns a builder that does nothing.
template <class T>
ClassBuilder<T> registerClass(std::string_view name, std::string_view metadata = {})
{
    // Must come before the slots are read: building the registry fills the slot of Object, without
    // which a first class deriving from it would be refused.
    TypeRegistry& registry = TypeRegistry::instance();
    if (ClassSlot<T>::value)
        return ClassBuilder<T>(nullptr);
    using S = typename T::Super;
    // Reads the slot itself, because S::staticClass() would fall back to an ancestor and hide a
    // missing registration.
    const Class* super = ClassSlot<S>::value;
    if (!super)
        throw Exception("Cannot register class '" + std::string(name) + "' before its super class");
    Class::Factory factory = nullptr;
    // Decided at compile time, since defaultFactory would not compile for the other classes. They
    // keep a null factory, and create() gives Null for them.
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        factory = &defaultFactory<T>;
    Class* c = registry.add(std::string(name), super, std::string(metadata), factory);
    // Set only after add() succeeds, so a name clash leaves T unregistered.
    ClassSlot<T>::value = c;
    return ClassBuilder<T>(c);
}

} // namespace vt
