/*
 * Keeps the single table of class records and builds the built-in ones. The constructor makes the
 * number types, Object and String by hand; later classes come in through add(), which links each
 * to its super class, the ordered list and the lower-case name map. The map holds the owning
 * references, and the other lists point at the same records.
 */
#include "platform/reflect/Registry.h"

namespace vt {

// Built on the first call. The constructor must not call registerClass, which would re-enter this
// function while the static is still being made.
TypeRegistry& TypeRegistry::instance()
{
    static TypeRegistry registry;
    return registry;
}

TypeRegistry::TypeRegistry()
{
    // The primitive records come first; "Object" is both the root class and
    // the declared type of fields holding any object.
    static const std::pair<const char*, ValueKind> primitives[] = {
        {"Byte", ValueKind::Byte}, {"Short", ValueKind::Short}, {"Int", ValueKind::Int},
        {"Long", ValueKind::Long}, {"Float", ValueKind::Float}, {"Double", ValueKind::Double},
    };
    // Number records have no super class, so extends() is false between them and Object.
    for (auto& [name, kind] : primitives) {
        Ref<Class> c(new Class(name, nullptr, "", kind, nullptr));
        _primitives[static_cast<int>(kind)] = c.get();
        _order.push_back(c.get());
        _byLowerName[toLower(name)] = c;
    }
    Ref<Class> object(new Class("Object", nullptr, "", ValueKind::Object, &defaultFactory<Object>));
    _object = object.get();
    // Filling the slot lets registerClass accept classes whose Super is Object.
    ClassSlot<Object>::value = _object;
    _primitives[static_cast<int>(ValueKind::Object)] = _object;
    _order.push_back(_object);
    _byLowerName["object"] = object;

    Ref<Class> string(
        new Class("String", _object, "", ValueKind::String, &defaultFactory<StringObject>));
    ClassSlot<StringObject>::value = string.get();
    _primitives[static_cast<int>(ValueKind::String)] = string.get();
    // Linked by hand because this record does not pass through add().
    object->_subclasses.push_back(string.get());
    _order.push_back(string.get());
    _byLowerName["string"] = string;
}

const Class* TypeRegistry::find(std::string_view name) const noexcept
{
    auto it = _byLowerName.find(toLower(name));
    return it == _byLowerName.end() ? nullptr : it->second.get();
}

const Class* TypeRegistry::primitive(ValueKind kind) const noexcept
{
    return _primitives[static_cast<int>(kind)];
}

// `super` must not be null; registerClass checks that. Names differing only in case clash, so
// "Door" and "DOOR" cannot both be registered.
Class* TypeRegistry::add(std::string name, const Class* super, std::string metadata,
                         Class::Factory factory)
{
    // Taken before `name` is moved into the record. The clash test precedes every change, so a
    // refused name leaves the tables as they were.
    std::string key = toLower(name);
    if (_byLowerName.count(key))
        throw Exception("Class '" + name + "' is already registered");
    Ref<Class> c(
        new Class(std::move(name), super, std::move(metadata), ValueKind::Object, factory));
    const_cast<Class*>(super)->_subclasses.push_back(c.get());
    _order.push_back(c.get());
    _byLowerName[key] = c;
    return c.get();
}

void throwWrongObjectClass(const Class* wanted, const Object* got)
{
    const Class* gc = got ? got->getClass() : nullptr;
    throw Exception("Cannot use an object of class '" + (gc ? gc->getName() : std::string("?")) +
                    "' as '" + (wanted ? wanted->getName() : std::string("?")) + "'");
}

void throwWrongOwner(const Class* owner, const Object* got)
{
    const Class* gc = got ? got->getClass() : nullptr;
    throw Exception("Member of class '" + (owner ? owner->getName() : std::string("?")) +
                    "' used on an object of class '" + (gc ? gc->getName() : std::string("Null")) +
                    "'");
}

} // namespace vt
