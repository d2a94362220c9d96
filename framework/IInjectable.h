#pragma once
// IInjectable: the bookkeeping of one object's injectable fields.
//
// A field takes part when its "injectable" metadata is not empty. Each such
// field is recorded under its declared class; a second field of the same
// class replaces the first in the map, while the dependency list keeps every
// registration in order (so the same class may appear twice).

#include "framework/ObjectBag.h"
#include "platform/reflect/Class.h"

#include <map>
#include <string_view>

namespace vt {

class IInjectable : public Object
{
    VT_CLASS(IInjectable, Object)
public:
    IInjectable();

    /// Records the field of that name (without regard to case, super classes
    /// included) of the object's class under `cls`.
    void _dependsOn(const Class* cls, std::string_view fieldName);
    void _addInjectableField(const Class* cls, const Field* field);
    [[nodiscard]] bool hasDependencies() const;
    /// The class of each registered field, in registration order.
    [[nodiscard]] ObjectBag* getDependencies() const { return _iinjectable_dependencies.get(); }
    [[nodiscard]] bool hasDependency(const Class* cls) const;
    /// Sets the field recorded for `cls` of this object; nothing when none.
    virtual void inject(const Class* cls, const Ref<Object>& value);
    /// Records the injectable fields the object's class itself declares.
    void _addInjectableFields();
    /// Records, once, the injectable fields of the object's class and of each
    /// super class, the root's first (the order in which constructors that
    /// recorded their own class's fields would have run). The kernel calls it
    /// when the object is added, when getClass() is the most derived class, so
    /// no constructor needs to remember to.
    void _recordInjectableFields();

    /// The field recorded for a class; Null when none.
    [[nodiscard]] const Field* fieldFor(const Class* cls) const;

    /// The object whose fields are meant: itself, or for an InjectableObject
    /// the object it keeps the record of (not owned).
    Object* _iiinjectable_object = nullptr;
    Ref<ObjectBag> _iinjectable_dependencies;
    std::map<const Class*, const Field*> _iinjectable_dependencyMap;

private:
    bool _fieldsRecorded = false;
};

class GameKernel;

/// Sets every field the record holds to the kernel's service of the field's
/// class, in dependency order; a class without a service (or no kernel)
/// injects Null. Services and screens are injected through this one loop.
void injectServices(IInjectable& record, const GameKernel* kernel);

/// Records every field of `cls` itself whose "injectable" metadata is set.
void addInjectableFieldsOf(IInjectable& record, const Class* cls);

} // namespace vt
