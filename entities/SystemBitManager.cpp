#include "entities/SystemBitManager.h"

#include "platform/Exception.h"

#include <map>

namespace vt {

namespace {
std::map<const Class*, int64_t> g_systemBits;
int32_t g_systemCount = 0;
const Class* g_entitySystemClass = nullptr;
} // namespace

int64_t SystemBitManager::getBitFor(const Class* systemClass)
{
    const Class* base = getEntitySystemTypeId();
    if (!systemClass || !base || !systemClass->extends(base))
        throw Exception("Must extend EntitySystem");
    auto it = g_systemBits.find(systemClass);
    if (it != g_systemBits.end())
        return it->second;
    if (g_systemCount > 62)
        throw Exception("Too many system classes");
    int64_t bit = int64_t(1) << g_systemCount;
    ++g_systemCount;
    g_systemBits.emplace(systemClass, bit);
    return bit;
}

const Class* SystemBitManager::getEntitySystemTypeId()
{
    // Only a found class is cached, so an early call before registration
    // does not leave every later one failing.
    if (!g_entitySystemClass)
        g_entitySystemClass = Class::forName("EntitySystem");
    return g_entitySystemClass;
}

} // namespace vt
