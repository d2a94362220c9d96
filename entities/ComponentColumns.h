#pragma once
// ComponentColumns: the entity manager's components by type and entity id,
// as plain pointers, so that a component lookup is two inline loads with no
// call. The manager's tables own the components; this is their mirror, set
// and cleared beside them.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vt {

class EntityComponent;

struct ComponentColumns
{
    std::vector<std::vector<EntityComponent*>> byType;

    [[nodiscard]] EntityComponent* get(int32_t type, int32_t entity) const noexcept
    {
        if (size_t(type) >= byType.size())
            return nullptr;
        const std::vector<EntityComponent*>& column = byType[size_t(type)];
        return size_t(entity) < column.size() ? column[size_t(entity)] : nullptr;
    }
    void set(int32_t type, int32_t entity, EntityComponent* component)
    {
        if (size_t(type) >= byType.size())
            byType.resize(size_t(type) + 1);
        std::vector<EntityComponent*>& column = byType[size_t(type)];
        if (size_t(entity) >= column.size()) {
            if (!component)
                return;
            column.resize(std::max(size_t(entity) + 1, column.size() * 2), nullptr);
        }
        column[size_t(entity)] = component;
    }
};

} // namespace vt
