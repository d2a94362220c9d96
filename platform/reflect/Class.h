#pragma once
// Run-time type information: class, field and method records.
//
// Every class that is looked up by name, created by name, injected, or whose
// fields and methods are reached by name is registered explicitly by its
// module's registration function (registerFrameworkTypes() and friends),
// called in one fixed order at start-up. That order is the order in which
// direct subclasses are listed, and "first matching subclass" lookups rely
// on it. The registry is complete before any second thread starts and is
// read-only afterwards.
//
// A class takes part by naming itself with VT_CLASS as the first line of its
// body; an unregistered class reports the record of its nearest registered
// ancestor.

#include "platform/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

class Field;
class Method;

/// What a field, argument or result holds.
enum class ValueKind : uint8_t
{
    Void,
    Byte,
    Short,
    Int,
    Long,
    Float,
    Double,
    String,
    Object
};

template <class T>
struct ClassSlot
{
    static inline const Class* value = nullptr;
};

/// The value of `key` in a metadata text of blank-separated key=value pairs,
/// a value being double-quoted text or bare text up to the next blank. The
/// first pair whose key equals `key` exactly wins; absent gives ""; an empty
/// key gives the whole text.
std::string metadataValue(std::string_view text, std::string_view key);

class Class final : public Object
{
public:
    using Factory = Ref<Object> (*)();

    [[nodiscard]] const std::string& getName() const noexcept { return _name; }
    [[nodiscard]] const std::string& getMetadataText() const noexcept { return _metadata; }
    [[nodiscard]] std::string getMetadata(std::string_view key) const
    {
        return metadataValue(_metadata, key);
    }
    [[nodiscard]] const Class* getSuperClass() const noexcept { return _super; }
    /// True when this is `other` or derives from it at any depth.
    [[nodiscard]] bool extends(const Class* other) const noexcept;
    /// Direct subclasses only, in registration order.
    [[nodiscard]] const std::vector<const Class*>& getSubclasses() const noexcept
    {
        return _subclasses;
    }
    [[nodiscard]] bool isPrimitive() const noexcept { return _kind != ValueKind::Object; }
    [[nodiscard]] ValueKind getKind() const noexcept { return _kind; }

    [[nodiscard]] bool canCreate() const noexcept { return _factory != nullptr; }
    /// A new object built by the class's default constructor; Null for
    /// abstract classes and primitive records.
    [[nodiscard]] Ref<Object> create() const;

    /// The fields the class itself declares, in declaration order.
    [[nodiscard]] const std::vector<const Field*>& getFields() const noexcept { return _fieldView; }
    /// The methods the class itself declares, in declaration order.
    [[nodiscard]] const std::vector<const Method*>& getMethods() const noexcept
    {
        return _methodView;
    }
    /// By name without regard to case, in this class, then its super classes.
    [[nodiscard]] const Field* findField(std::string_view name) const noexcept;
    [[nodiscard]] const Method* findMethod(std::string_view name) const noexcept;

    /// The class of that name without regard to case; Null when none.
    static const Class* forName(std::string_view name) noexcept;
    /// The primitive record of a value kind ("Byte", ..., "String", "Object").
    static const Class* primitive(ValueKind kind) noexcept;

    std::string toString() const override { return _name; }

    // Registration; used by ClassBuilder.
    Class(std::string name, const Class* super, std::string metadata, ValueKind kind,
          Factory factory);
    void addField(std::unique_ptr<Field> field);
    void addMethod(std::unique_ptr<Method> method);

private:
    friend class TypeRegistry;
    std::string _name;
    const Class* _super;
    std::string _metadata;
    ValueKind _kind;
    Factory _factory;
    std::vector<const Class*> _subclasses;
    std::vector<std::unique_ptr<Field>> _fields;
    std::vector<std::unique_ptr<Method>> _methods;
    std::vector<const Field*> _fieldView;
    std::vector<const Method*> _methodView;
};

/// How a field reads and writes one member of an object.
class FieldAccess
{
public:
    virtual ~FieldAccess() = default;
    virtual Ref<Object> get(const Object* obj) const = 0;
    virtual void set(Object* obj, const Ref<Object>& value) const = 0;
    virtual void setText(Object* obj, std::string_view text) const = 0;
    virtual int64_t getInt(const Object* obj) const = 0;
    virtual void setInt(Object* obj, int64_t value) const = 0;
    virtual double getFloat(const Object* obj) const = 0;
    virtual void setFloat(Object* obj, double value) const = 0;
};

class Field final : public Object
{
public:
    Field(std::string name, const Class* type, std::string metadata, const Class* owner,
          std::unique_ptr<FieldAccess> access);

    [[nodiscard]] const std::string& getName() const noexcept { return _name; }
    /// The declared type: a primitive record or a class record.
    [[nodiscard]] const Class* getType() const noexcept { return _type; }
    [[nodiscard]] const Class* getDeclaringClass() const noexcept { return _owner; }
    [[nodiscard]] const std::string& getMetadataText() const noexcept { return _metadata; }
    [[nodiscard]] std::string getMetadata(std::string_view key) const
    {
        return metadataValue(_metadata, key);
    }

    /// Object fields give the object, numeric fields their value as text,
    /// string fields their text. Fails when `obj` is not of the owning class.
    [[nodiscard]] Ref<Object> get(const Object* obj) const;
    /// Integer fields take the value's text read as an integer, float fields
    /// its leading decimal number, string fields the text (Null: ""); an
    /// object field takes Null or an instance of its class, subclasses too.
    void set(Object* obj, const Ref<Object>& value) const;
    void setText(Object* obj, std::string_view text) const;
    [[nodiscard]] std::string getText(const Object* obj) const;
    [[nodiscard]] int64_t getInt(const Object* obj) const;
    void setInt(Object* obj, int64_t value) const;
    [[nodiscard]] double getFloat(const Object* obj) const;
    void setFloat(Object* obj, double value) const;

    std::string toString() const override { return _name; }

private:
    std::string _name;
    const Class* _type;
    std::string _metadata;
    const Class* _owner;
    std::unique_ptr<FieldAccess> _access;
};

class Method final : public Object
{
public:
    using Invoker = Ref<Object> (*)(const void* fn, Object* obj,
                                    const std::vector<Ref<Object>>& args);

    Method(std::string name, std::vector<const Class*> argTypes, const Class* resultType,
           const Class* owner, Invoker invoker, std::shared_ptr<const void> fn);

    [[nodiscard]] const std::string& getName() const noexcept { return _name; }
    [[nodiscard]] const std::vector<const Class*>& getArgumentTypes() const noexcept
    {
        return _argTypes;
    }
    [[nodiscard]] const Class* getResultType() const noexcept { return _resultType; }
    [[nodiscard]] const Class* getDeclaringClass() const noexcept { return _owner; }

    /// Runs the method as the object's class overrides it. Arguments convert
    /// as for a field set; missing ones are Null. Numeric and string results
    /// come back as text, objects as themselves, nothing as Null.
    Ref<Object> invoke(Object* obj, const std::vector<Ref<Object>>& args) const;

    std::string toString() const override { return _name; }

private:
    std::string _name;
    std::vector<const Class*> _argTypes;
    const Class* _resultType;
    const Class* _owner;
    Invoker _invoker;
    std::shared_ptr<const void> _fn;
};

} // namespace vt

/// Names a class for the run-time type information. Put it first in the
/// class body; it leaves the access at private.
#define VT_CLASS(Self, Base)                                                                       \
public:                                                                                            \
    using Super = Base;                                                                            \
    static const ::vt::Class* staticClass() noexcept                                               \
    {                                                                                              \
        const ::vt::Class* c = ::vt::ClassSlot<Self>::value;                                       \
        return c ? c : Base::staticClass();                                                        \
    }                                                                                              \
    const ::vt::Class* getClass() const noexcept override                                          \
    {                                                                                              \
        return Self::staticClass();                                                                \
    }                                                                                              \
                                                                                                   \
private:
