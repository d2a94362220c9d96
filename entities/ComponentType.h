#pragma once
// ComponentType: the process-wide identity of one component class.
//
// The dense id indexes a class's tables in every entity manager; the bit is
// the class's one bit in each entity's 64-bit component mask. Both come from
// process-wide counters in the order in which types are made, so the first
// type made gets id 0 and bit 1, the next id 1 and bit 2, and so on. Types
// are made only by ComponentTypeManager and live for the whole process.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <cstdint>

namespace vt {

class ComponentType : public Object
{
    VT_CLASS(ComponentType, Object)
public:
    /// Takes the next id, then the next bit. Fails with "Too many component
    /// types" once every positive bit of the mask is taken.
    ComponentType();
    ComponentType(const ComponentType&) = delete;
    ComponentType& operator=(const ComponentType&) = delete;

    [[nodiscard]] virtual int64_t getBit() const noexcept { return _bit; }
    [[nodiscard]] virtual int32_t getId() const noexcept { return _id; }

    /// The present bit counter, which then doubles. The mask is tested as a
    /// signed number that must be positive, so bits stop at 1 shl 62.
    static int64_t _getNextBit();
    /// The present id counter, which then counts up by one.
    static int32_t _getNextId();

    int64_t _bit = 0;
    int32_t _id = 0;
};

} // namespace vt
