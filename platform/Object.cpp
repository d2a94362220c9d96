#include "platform/Object.h"

#include "platform/reflect/Registry.h"

#include <cstdio>

namespace vt {

static std::atomic<long> g_liveObjects{0};

Object::Object() noexcept
{
    g_liveObjects.fetch_add(1, std::memory_order_relaxed);
}
Object::Object(const Object&) noexcept : Object() {}
Object::~Object()
{
    g_liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

long Object::liveCount() noexcept
{
    return g_liveObjects.load(std::memory_order_relaxed);
}

const Class* Object::staticClass() noexcept
{
    return TypeRegistry::instance().objectClass();
}
const Class* Object::getClass() const noexcept
{
    return staticClass();
}

std::string Object::toString() const
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", static_cast<const void*>(this));
    const Class* c = getClass();
    return (c ? c->getName() : std::string("Object")) + "@" + buf;
}

int Object::compare(const Object* other) const
{
    if (this == other)
        return 0;
    return std::less<const Object*>()(this, other) ? -1 : 1;
}

const Class* StringObject::getClass() const noexcept
{
    return ClassSlot<StringObject>::value;
}

std::string textOf(const Object* value)
{
    return value ? value->toString() : std::string();
}

} // namespace vt
