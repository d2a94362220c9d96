#pragma once
// Services by the class they were registered under.

#include "framework/GameService.h"

#include <map>

namespace vt {

class GameServiceLocator : public Object
{
    VT_CLASS(GameServiceLocator, Object)
public:
    /// The service under the class; Null when none.
    [[nodiscard]] GameService* get(const Class* cls) const
    {
        auto it = _services.find(cls);
        return it == _services.end() ? nullptr : it->second.get();
    }
    void set(const Class* cls, Ref<GameService> service) { _services[cls] = std::move(service); }
    void unset(const Class* cls) { _services.erase(cls); }

private:
    std::map<const Class*, Ref<GameService>> _services;
};

} // namespace vt
