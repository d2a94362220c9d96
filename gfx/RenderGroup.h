#pragma once
// RenderGroup: a drawable holding an ordered list of requests, updated,
// drawn, moved and removed as one, with a lookup of the items by name.
//
// Items are drawn in the order added, whatever their z-index. Removing an
// item takes it off the list but leaves its name in the lookup, so get()
// still finds it. Items may be added or removed while the group is being
// walked (a request's update removing itself, say): a removed item is
// skipped from then on and the list is tidied when the walk ends.

#include "gfx/requests/AbstractRenderRequest.h"

#include <list>
#include <map>
#include <vector>

namespace vt {

class RenderGroup : public AbstractRenderRequest
{
    VT_CLASS(RenderGroup, AbstractRenderRequest)
public:
    /// Appends the request; a non-empty name becomes its identifier and
    /// maps to it (a later request under the name replaces the first in the
    /// lookup, both stay in the list). Fails with "Cannot add item \"name\"
    /// to group - null request" for Null.
    virtual void add(const Ref<AbstractRenderRequest>& request, const std::string& name);
    /// add(element, "") for each element that is a request, in order.
    virtual void addArray(const std::vector<Ref<Object>>& requests);
    /// The request mapped to the name, removed or not; Null when none.
    [[nodiscard]] virtual AbstractRenderRequest* get(const std::string& name) const;
    /// Takes the request off the list and calls its onRemoved (also when it
    /// was not in the list). The lookup keeps its name.
    virtual void remove(AbstractRenderRequest* request);
    /// remove of the request mapped to the name, when there is one.
    virtual void removeByName(const std::string& name);
    /// Stable sort by z-index: ascending when `ascending` is positive.
    virtual void sort(int ascending);
    /// remove for every item, in list order.
    virtual void clear();
    /// "RenderGroup.trace [identifier] {\n", one entry per item and "\n",
    /// then "}\n". An item with a "trace" method gives that text, any other
    /// four spaces and its class name.
    [[nodiscard]] virtual std::string trace() const;
    /// The number of leaves: 1 per item, or what its "countItems" method
    /// gives.
    [[nodiscard]] virtual int countItems() const;

    /// Moves every item.
    void move(float dx, float dy) override;
    [[nodiscard]] float getX() const override { return 0.0f; }
    [[nodiscard]] float getY() const override { return 0.0f; }
    /// Every item, visible or not, in list order.
    void update(float frameTime) override;
    /// Every visible item in list order with the same arguments, timed by
    /// the debug timer "RenderGroup[identifier]" when named. The group's own
    /// ignore-camera flag is not passed on.
    void render(double tween, AbstractRenderCamera* camera, int noCamera) override;
    /// Removing a group empties it, recursively.
    void onRemoved() override;

    /// One entry of a trace: the item's "trace" method text, or four spaces
    /// and its class name.
    static std::string traceEntry(AbstractRenderRequest* item);
    /// 1, or the item's "countItems" method result.
    static int countEntry(AbstractRenderRequest* item);

    std::list<Ref<AbstractRenderRequest>> _items;
    std::map<std::string, Ref<AbstractRenderRequest>> _itemLookup;

protected:
    /// Renders the visible items, in list order.
    void renderItems(double tween, AbstractRenderCamera* camera, int noCamera);

    /// Calls fn on each item in list order, holding it while it runs.
    template <class Fn>
    void forEachItem(Fn&& fn)
    {
        WalkGuard guard(*this);
        for (auto it = _items.begin(); it != _items.end(); ++it) {
            if (!*it)
                continue;
            Ref<AbstractRenderRequest> item = *it;
            fn(item.get());
        }
    }

private:
    struct WalkGuard
    {
        explicit WalkGuard(RenderGroup& group) : _group(group) { ++_group._walks; }
        ~WalkGuard() { _group.endWalk(); }
        WalkGuard(const WalkGuard&) = delete;
        WalkGuard& operator=(const WalkGuard&) = delete;
        RenderGroup& _group;
    };
    void endWalk();

    int _walks = 0;
    bool _holes = false;
};

} // namespace vt
