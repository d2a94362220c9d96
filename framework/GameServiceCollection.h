#pragma once
// GameServiceCollection: an ObjectBag of services kept sorted.
//
// Flagged adds and removals and the bulk operations re-sort with the
// collection's own compare function and direction. The kernel's service list
// runs descending (highest priority first); its update and render lists run
// ascending, and keep that direction after removals and priority changes,
// so their per-frame order never flips.

#include "framework/GameService.h"
#include "framework/ObjectBag.h"

namespace vt {

class GameServiceCollection : public ObjectBag
{
    VT_CLASS(GameServiceCollection, ObjectBag)
public:
    GameServiceCollection();
    static Ref<GameServiceCollection> Create(int capacity);

    void setSortMethod(CompareFn compare) { _sortMethod = std::move(compare); }
    /// The direction every re-sort uses (SORT_DESC unless set).
    void setSortDirection(int direction) { _sortDirection = direction; }
    [[nodiscard]] int getSortDirection() const noexcept { return _sortDirection; }

    [[nodiscard]] GameService* get(int index) const noexcept { return getAs<GameService>(index); }

    void add(Ref<GameService> service, bool sort);
    void addCollection(const ObjectBag* bag);
    void addArray(const std::vector<Ref<Object>>& array);
    void set(int index, Ref<Object> service);
    Ref<Object> remove(int index, bool sort);
    Ref<Object> removeLast();
    /// Removes with a re-sort, and re-sorts once more when `sort` is set.
    bool removeObject(const Object* service, bool sort);
    bool removeCollection(const ObjectBag* bag);
    /// Sorts with the given compare function, or the collection's own.
    void sort(int direction, const CompareFn& compare = {});

    CompareFn _sortMethod;
    int _sortDirection = SORT_DESC;

private:
    void resort() { sort(_sortDirection); }
};

class GameServiceCollectionEnum : public ObjectBagEnum
{
    VT_CLASS(GameServiceCollectionEnum, ObjectBagEnum)
public:
    static Ref<ObjectBagEnum> Create(GameServiceCollection* bag)
    {
        return ObjectBagEnum::Create(bag);
    }
};

} // namespace vt
