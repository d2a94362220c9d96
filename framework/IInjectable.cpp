/*
 * Records which fields of an object want a service and later fills them. Recording adds the class
 * to a list and the field to a map; injectServices then walks the list, asks the kernel for the
 * service of each class, and inject writes it to the mapped field. Recording therefore has to come
 * before injection.
 */
#include "framework/IInjectable.h"

#include "framework/GameKernel.h"

#include <vector>

namespace vt {

IInjectable::IInjectable() : _iiinjectable_object(this), _iinjectable_dependencies(new ObjectBag())
{
}

void IInjectable::_dependsOn(const Class* cls, std::string_view fieldName)
{
    const Class* own = _iiinjectable_object ? _iiinjectable_object->getClass() : nullptr;
    const Field* field = own ? own->findField(fieldName) : nullptr;
    if (field)
        _addInjectableField(cls, field);
}

void IInjectable::_addInjectableField(const Class* cls, const Field* field)
{
    // The bag takes only non-const objects, hence the cast; injectServices reads the class back as
    // const.
    _iinjectable_dependencies->add(Ref<Object>(const_cast<Class*>(cls)));
    _iinjectable_dependencyMap[cls] = field;
}

bool IInjectable::hasDependencies() const
{
    return !_iinjectable_dependencies->isEmpty();
}

bool IInjectable::hasDependency(const Class* cls) const
{
    return _iinjectable_dependencyMap.count(cls) != 0;
}

const Field* IInjectable::fieldFor(const Class* cls) const
{
    auto it = _iinjectable_dependencyMap.find(cls);
    return it == _iinjectable_dependencyMap.end() ? nullptr : it->second;
}

void IInjectable::inject(const Class* cls, const Ref<Object>& value)
{
    if (const Field* f = fieldFor(cls))
        f->set(_iiinjectable_object, value);
}

void addInjectableFieldsOf(IInjectable& record, const Class* cls)
{
    if (!cls)
        return;
    for (const Field* f : cls->getFields())
        if (!f->getMetadata("injectable").empty())
            record._addInjectableField(f->getType(), f);
}

void IInjectable::_addInjectableFields()
{
    if (_iiinjectable_object)
        addInjectableFieldsOf(*this, _iiinjectable_object->getClass());
}

void IInjectable::_recordInjectableFields()
{
    if (_fieldsRecorded || !_iiinjectable_object)
        return;
    // A second pass would append the same classes to the dependency list again.
    _fieldsRecorded = true;
    std::vector<const Class*> chain;
    for (const Class* c = _iiinjectable_object->getClass(); c; c = c->getSuperClass())
        chain.push_back(c);
    // Root first means that when a base and a derived class both have an injectable field of one
    // class, the derived field is recorded last and holds the map entry.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        addInjectableFieldsOf(*this, *it);
}

void injectServices(IInjectable& record, const GameKernel* kernel)
{
    if (!record.hasDependencies())
        return;
    ObjectBag* deps = record.getDependencies();
    // A class listed twice sets the same mapped field twice; a Null entry fails the cast and is
    // skipped.
    for (int i = 0; i < deps->getSize(); ++i)
        if (auto* cls = dynamic_cast<const Class*>(deps->get(i)))
            record.inject(cls, Ref<Object>(kernel ? kernel->getService(cls) : nullptr));
}

} // namespace vt
