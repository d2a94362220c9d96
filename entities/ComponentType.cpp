#include "entities/ComponentType.h"

#include "platform/Exception.h"

namespace vt {

namespace {
constexpr int64_t LAST_BIT = int64_t(1) << 62;
int64_t g_nextBit = 1;
int32_t g_nextId = 0;
} // namespace

ComponentType::ComponentType()
{
    // Check before taking an id, so a refused type leaves both counters alone.
    if (g_nextBit == 0)
        throw Exception("Too many component types");
    _id = _getNextId();
    _bit = _getNextBit();
}

int64_t ComponentType::_getNextBit()
{
    if (g_nextBit == 0)
        throw Exception("Too many component types");
    int64_t bit = g_nextBit;
    g_nextBit = bit == LAST_BIT ? 0 : bit * 2;
    return bit;
}

int32_t ComponentType::_getNextId()
{
    return g_nextId++;
}

} // namespace vt
