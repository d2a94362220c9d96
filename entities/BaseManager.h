#pragma once
// BaseManager: the common base of the managers a World owns (systems,
// entities, tags, groups) and of those added with World::setManager.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

namespace vt {

class BaseManager : public Object
{
    VT_CLASS(BaseManager, Object)
public:
    BaseManager() = default;
    BaseManager(const BaseManager&) = delete;
    BaseManager& operator=(const BaseManager&) = delete;
};

} // namespace vt
