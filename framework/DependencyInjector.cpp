/*
 * Keeps injection data beside the objects it concerns, in records found by object address. Apart
 * from forget, the calls that take an object go through _fetchObject, which creates a missing
 * record, so even a query such as hasDependencies adds one. Fields have to be recorded first, with
 * addInjectableFields or dependsOn, because inject and injectAll only set fields the record knows.
 */
#include "framework/DependencyInjector.h"

#include <map>

namespace vt {

static std::map<const Object*, Ref<InjectableObject>>& records()
{
    // Created on first use, so it is ready even when another static object's constructor gets here
    // first.
    static std::map<const Object*, Ref<InjectableObject>> all;
    return all;
}

Ref<InjectableObject> InjectableObject::Create(Object* object)
{
    Ref<InjectableObject> r(new InjectableObject());
    r->_iiinjectable_object = object;
    return r;
}

InjectableObject* DependencyInjector::_fetchObject(Object* object)
{
    auto& all = records();
    auto it = all.find(object);
    if (it == all.end())
        it = all.emplace(object, InjectableObject::Create(object)).first;
    // The map's Ref owns the record. The bare pointer stays good until forget erases the entry, so
    // callers should not keep it.
    return it->second.get();
}

void DependencyInjector::forget(const Object* object)
{
    records().erase(object);
}

void DependencyInjector::dependsOn(Object* object, const Class* cls, std::string_view fieldName)
{
    _fetchObject(object)->_dependsOn(cls, fieldName);
}

void DependencyInjector::_addInjectableField(InjectableObject* record, const Class* cls,
                                             const Field* field)
{
    record->_addInjectableField(cls, field);
}

bool DependencyInjector::hasDependencies(Object* object)
{
    return _fetchObject(object)->hasDependencies();
}

ObjectBag* DependencyInjector::getDependencies(Object* object)
{
    return _fetchObject(object)->getDependencies();
}

bool DependencyInjector::hasDependency(Object* object, const Class* cls)
{
    return _fetchObject(object)->hasDependency(cls);
}

void DependencyInjector::inject(Object* object, const Class* cls, const Ref<Object>& value)
{
    if (const Field* f = _fetchObject(object)->fieldFor(cls))
        f->set(object, value);
}

void DependencyInjector::injectAll(Object* object, const std::vector<Ref<Object>>& values)
{
    InjectableObject* record = _fetchObject(object);
    for (const auto& v : values)
        if (v)
            if (const Field* f = record->fieldFor(v->getClass()))
                f->set(object, v);
    // Set after every call, even when the list was empty or no value matched a field.
    record->_injected = 1;
}

void DependencyInjector::_addInjectableFieldsForType(InjectableObject* record, const Class* cls)
{
    addInjectableFieldsOf(*record, cls);
}

void DependencyInjector::addInjectableFields(Object* object)
{
    InjectableObject* record = _fetchObject(object);
    for (const Class* c = object->getClass(); c; c = c->getSuperClass())
        _addInjectableFieldsForType(record, c);
}

} // namespace vt
