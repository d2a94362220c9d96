/*
 * Answers questions about registered classes and passes member access on to code bound to the C++
 * type. Name lookups on a record climb the super-class chain, while lookups of a class itself go
 * to the one TypeRegistry. A Field or Method does no type checking here: it hands the object to
 * its FieldAccess or Invoker, which checks the owner and converts values. Records are filled
 * through addField and addMethod during registration and are only read by the lookups.
 */
#include "platform/reflect/Class.h"

#include "platform/reflect/Registry.h"
#include "platform/text/Text.h"

namespace vt {

// Scans left to right, one token per round, and each round moves at least one character on, so the
// loop ends on malformed text too. A key without '=' counts as present with the value "", which a
// caller cannot tell from an absent key.
std::string metadataValue(std::string_view text, std::string_view key)
{
    if (key.empty())
        return std::string(text);
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        while (i < n && text[i] == ' ')
            ++i;
        if (i >= n)
            break;
        size_t keyStart = i;
        while (i < n && text[i] != '=' && text[i] != ' ')
            ++i;
        std::string_view k = text.substr(keyStart, i - keyStart);
        std::string value;
        if (i < n && text[i] == '=') {
            ++i;
            if (i < n && text[i] == '"') {
                // A missing closing quote makes the value run to the end of the text. There is no
                // escape for a quote inside a value.
                size_t close = text.find('"', i + 1);
                if (close == std::string_view::npos)
                    close = n;
                value = std::string(text.substr(i + 1, close - i - 1));
                i = close < n ? close + 1 : n;
            } else {
                size_t valueStart = i;
                while (i < n && text[i] != ' ')
                    ++i;
                value = std::string(text.substr(valueStart, i - valueStart));
            }
        }
        // Compared only after the value has been consumed, so text inside another key's quotes is
        // not taken for a key: with tip="id=3" id=7, asking for id gives 7.
        if (k == key)
            return value;
    }
    return {};
}

Class::Class(std::string name, const Class* super, std::string metadata, ValueKind kind,
             Factory factory)
    : _name(std::move(name)), _super(super), _metadata(std::move(metadata)), _kind(kind),
      _factory(factory)
{
}

// Compares record addresses, which works because each class has a single record.
bool Class::extends(const Class* other) const noexcept
{
    if (!other)
        return false;
    for (const Class* c = this; c; c = c->_super)
        if (c == other)
            return true;
    return false;
}

Ref<Object> Class::create() const
{
    return _factory ? _factory() : Ref<Object>();
}

void Class::addField(std::unique_ptr<Field> field)
{
    // The raw pointer must be taken before the move empties `field`. It stays valid when _fields
    // grows, since only the owning pointers move, not the Field objects.
    _fieldView.push_back(field.get());
    _fields.push_back(std::move(field));
}

void Class::addMethod(std::unique_ptr<Method> method)
{
    _methodView.push_back(method.get());
    _methods.push_back(std::move(method));
}

// A field declared in a subclass hides one of the same name further up; within one class the first
// declared wins.
const Field* Class::findField(std::string_view name) const noexcept
{
    for (const Class* c = this; c; c = c->_super)
        for (const Field* f : c->_fieldView)
            if (equalsIgnoreCase(f->getName(), name))
                return f;
    return nullptr;
}

const Method* Class::findMethod(std::string_view name) const noexcept
{
    for (const Class* c = this; c; c = c->_super)
        for (const Method* m : c->_methodView)
            if (equalsIgnoreCase(m->getName(), name))
                return m;
    return nullptr;
}

const Class* Class::forName(std::string_view name) noexcept
{
    return TypeRegistry::instance().find(name);
}

const Class* Class::primitive(ValueKind kind) noexcept
{
    return TypeRegistry::instance().primitive(kind);
}

// --- Field -----------------------------------------------------------------

Field::Field(std::string name, const Class* type, std::string metadata, const Class* owner,
             std::unique_ptr<FieldAccess> access)
    : _name(std::move(name)), _type(type), _metadata(std::move(metadata)), _owner(owner),
      _access(std::move(access))
{
}

Ref<Object> Field::get(const Object* obj) const
{
    return _access->get(obj);
}
void Field::set(Object* obj, const Ref<Object>& value) const
{
    _access->set(obj, value);
}
void Field::setText(Object* obj, std::string_view text) const
{
    _access->setText(obj, text);
}
// Goes through the boxed value, so an object field gives the text of the object it holds.
std::string Field::getText(const Object* obj) const
{
    return textOf(_access->get(obj));
}
int64_t Field::getInt(const Object* obj) const
{
    return _access->getInt(obj);
}
void Field::setInt(Object* obj, int64_t value) const
{
    _access->setInt(obj, value);
}
double Field::getFloat(const Object* obj) const
{
    return _access->getFloat(obj);
}
void Field::setFloat(Object* obj, double value) const
{
    _access->setFloat(obj, value);
}

// --- Method ----------------------------------------------------------------

Method::Method(std::string name, std::vector<const Class*> argTypes, const Class* resultType,
               const Class* owner, Invoker invoker, std::shared_ptr<const void> fn)
    : _name(std::move(name)), _argTypes(std::move(argTypes)), _resultType(resultType),
      _owner(owner), _invoker(invoker), _fn(std::move(fn))
{
}

// _fn holds the member function pointer with its type erased; _invoker was instantiated for
// exactly that type and casts it back.
Ref<Object> Method::invoke(Object* obj, const std::vector<Ref<Object>>& args) const
{
    return _invoker(_fn.get(), obj, args);
}

} // namespace vt
