#pragma once
// Field injection for objects that are not IInjectable (screens).
//
// A process-wide map keeps one InjectableObject record per object. Unlike
// IInjectable, a record includes inherited fields: the class's own fields
// first, then each super class's up to the root, so a super class's field of
// the same declared class replaces a subclass's in the map.

#include "framework/IInjectable.h"

#include <string_view>
#include <vector>

namespace vt {

class InjectableObject : public IInjectable
{
    VT_CLASS(InjectableObject, IInjectable)
public:
    /// A record for the object (which it does not own).
    static Ref<InjectableObject> Create(Object* object);
    uint8_t _injected = 0;
};

class DependencyInjector : public Object
{
    VT_CLASS(DependencyInjector, Object)
public:
    static void dependsOn(Object* object, const Class* cls, std::string_view fieldName);
    static void _addInjectableField(InjectableObject* record, const Class* cls, const Field* field);
    static bool hasDependencies(Object* object);
    static ObjectBag* getDependencies(Object* object);
    static bool hasDependency(Object* object, const Class* cls);
    /// Sets the object's field recorded for `cls`; nothing when none.
    static void inject(Object* object, const Class* cls, const Ref<Object>& value);
    /// Each non-Null value goes to the field recorded for its exact class.
    static void injectAll(Object* object, const std::vector<Ref<Object>>& values);
    /// Records the object's injectable fields, inherited ones included.
    /// Calling it again appends the classes to the dependencies again.
    static void addInjectableFields(Object* object);
    static void _addInjectableFieldsForType(InjectableObject* record, const Class* cls);
    static InjectableObject* _fetchObject(Object* object);
    /// Drops the object's record. Objects that are destroyed call it, so a
    /// later object at the same address never inherits a stale record.
    static void forget(const Object* object);
};

} // namespace vt
