#pragma once
// SystemBitManager: the process-wide registry of system bits.
//
// Each class deriving from EntitySystem gets one bit of the entities' 64-bit
// system mask, in the order classes are first asked for, whatever World
// they are added to; the bit stays with the class for the whole process.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <cstdint>

namespace vt {

class SystemBitManager : public Object
{
    VT_CLASS(SystemBitManager, Object)
public:
    /// The class's bit: 1 shl (number of classes served before). Fails with
    /// "Must extend EntitySystem" for a class that does not derive from it,
    /// and with "Too many system classes" past bit 62 (the mask must stay a
    /// positive signed number).
    static int64_t getBitFor(const Class* systemClass);
    /// The class record of EntitySystem, looked up by name once found.
    static const Class* getEntitySystemTypeId();
};

} // namespace vt
