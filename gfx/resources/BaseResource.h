#pragma once
// BaseResource: a file-backed asset made from one definition. It loads its
// file on the first use that asks for it, counts its users, and drops the
// loaded object when the last user frees it. Each concrete type names the
// type words it serves in its class metadata "resource_type".
//
// The count may go below 0 (a resource loaded by the manager and freed
// without a lookup); only an exact 0 after a free releases the object.

#include "gfx/resources/ResourceDefinition.h"

#include <atomic>

namespace vt {

class BaseResource : public Object
{
    VT_CLASS(BaseResource, Object)
public:
    /// The definition's full name.
    [[nodiscard]] virtual std::string getName() const;
    /// The loaded object, loading it first when needed; its class depends
    /// on the type (Null where the type loads nothing or loading failed).
    virtual Ref<Object> get();
    [[nodiscard]] virtual int getReferenceCount() const { return _referenceCount; }
    [[nodiscard]] virtual Ref<ResourceDefinition> getDefinition() const { return _definition; }
    /// Marks the resource loaded and loads its file (again).
    virtual void reload();
    /// One user fewer; at exactly 0 the loaded object is dropped.
    virtual void free();
    /// Stores the definition and lets the type read its settings from it.
    virtual void init(const Ref<ResourceDefinition>& definition);

    virtual void _increaseCount() { ++_referenceCount; }
    virtual void _decreaseCount() { --_referenceCount; }
    virtual void _setFilename(const std::string& fileName) { _fileName = fileName; }

    Ref<ResourceDefinition> _definition;
    std::string _name;
    std::string _fileName;
    std::atomic<int> _isLoaded{0};
    std::atomic<int> _referenceCount{0};

protected:
    virtual void _load() = 0;
    virtual void _free() = 0;
    virtual Ref<Object> _get() = 0;
    virtual void _loadDefinition() = 0;
    /// Tells, on standard error and in the debug log, that the resource's
    /// file did not load, naming the resource, where it is defined and the
    /// file: the types call it when their load gives nothing.
    void _reportUnloadable() const;
};

} // namespace vt
