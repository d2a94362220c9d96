/*
 * Keeps drawables in an ordered list and passes updates, moves and drawing on to them, with a
 * separate map from name to item. Walks made through forEachItem are counted, so a removal during
 * one only blanks the list entry, and the outermost walk drops the blanks when it ends. The map
 * holds its own references, so a named item stays alive after it leaves the list. Tracing and
 * counting go through reflection, which lets nested groups report their own contents.
 */
#include "gfx/RenderGroup.h"

#include "framework/VeltrumFramework.h"
#include "platform/Exception.h"
#include "platform/text/Text.h"

namespace vt {

void RenderGroup::add(const Ref<AbstractRenderRequest>& request, const std::string& name)
{
    // Checked before anything is stored, so a failed add leaves both the list and the lookup
    // unchanged.
    if (!request)
        throw Exception("Cannot add item \"" + name + "\" to group - null request");
    // Duplicates are not filtered: a request added twice is updated and drawn twice, and one
    // remove takes out only its first entry.
    _items.push_back(request);
    if (!name.empty()) {
        request->setIdentifier(name);
        _itemLookup[name] = request;
    }
}

void RenderGroup::addArray(const std::vector<Ref<Object>>& requests)
{
    for (const Ref<Object>& element : requests) {
        Ref<AbstractRenderRequest> request = cast<AbstractRenderRequest>(element);
        if (request)
            add(request, "");
    }
}

AbstractRenderRequest* RenderGroup::get(const std::string& name) const
{
    auto it = _itemLookup.find(name);
    return it == _itemLookup.end() ? nullptr : it->second.get();
}

void RenderGroup::remove(AbstractRenderRequest* request)
{
    // The list may hold the last reference; onRemoved still needs it.
    Ref<AbstractRenderRequest> keep(request);
    for (auto it = _items.begin(); it != _items.end(); ++it) {
        // The null test keeps a null request from matching a blank left by an earlier removal.
        if (it->get() != request || !request)
            continue;
        // Erasing the node would invalidate the iterator of a walk that is standing on it, so the
        // entry is blanked instead and endWalk drops it.
        if (_walks > 0) {
            *it = nullptr;
            _holes = true;
        } else {
            _items.erase(it);
        }
        break;
    }
    if (request)
        request->onRemoved();
}

void RenderGroup::removeByName(const std::string& name)
{
    // get still finds a name after its item was removed, so a second call with that name runs
    // onRemoved again.
    if (AbstractRenderRequest* request = get(name))
        remove(request);
}

void RenderGroup::sort(int ascending)
{
    // Holes left by a walk compare equal to everything; sorting relinks
    // nodes without invalidating a walk's position.
    _items.sort(
        [ascending](const Ref<AbstractRenderRequest>& a, const Ref<AbstractRenderRequest>& b) {
            int order = SortByZIndex(a.get(), b.get());
            return ascending > 0 ? order < 0 : order > 0;
        });
}

void RenderGroup::clear()
{
    // Works on a copy because remove erases from _items, which would break a loop over the list
    // itself.
    std::vector<Ref<AbstractRenderRequest>> items(_items.begin(), _items.end());
    for (const Ref<AbstractRenderRequest>& item : items)
        if (item)
            remove(item.get());
}

std::string RenderGroup::traceEntry(AbstractRenderRequest* item)
{
    const Class* cls = item->getClass();
    if (const Method* method = cls->findMethod("trace"))
        return textOf(method->invoke(item, {}));
    return "    " + cls->getName();
}

int RenderGroup::countEntry(AbstractRenderRequest* item)
{
    if (const Method* method = item->getClass()->findMethod("countItems"))
        return int(textToInt(textOf(method->invoke(item, {}))));
    // Two plain items beside a nested group of three count as 1 + 1 + 3 = 5; an empty nested group
    // adds 0.
    return 1;
}

std::string RenderGroup::trace() const
{
    std::string text = "RenderGroup.trace [" + _identifier + "] {\n";
    for (const Ref<AbstractRenderRequest>& item : _items)
        if (item)
            text += traceEntry(item.get()) + "\n";
    return text + "}\n";
}

int RenderGroup::countItems() const
{
    int count = 0;
    for (const Ref<AbstractRenderRequest>& item : _items)
        if (item)
            count += countEntry(item.get());
    return count;
}

void RenderGroup::move(float dx, float dy)
{
    // The walk tests for the end of the list afresh at each step, so items appended by a callback
    // are reached in the same walk.
    forEachItem([&](AbstractRenderRequest* item) { item->move(dx, dy); });
}

void RenderGroup::update(float frameTime)
{
    forEachItem([&](AbstractRenderRequest* item) { item->update(frameTime); });
}

void RenderGroup::renderItems(double tween, AbstractRenderCamera* camera, int noCamera)
{
    forEachItem([&](AbstractRenderRequest* item) {
        if (item->isVisible())
            item->render(tween, camera, noCamera);
    });
}

void RenderGroup::render(double tween, AbstractRenderCamera* camera, int noCamera)
{
    if (_identifier.empty()) {
        renderItems(tween, camera, noCamera);
        return;
    }
    std::string timer = "RenderGroup[" + _identifier + "]";
    // The name string is declared before the timer, so it is destroyed after it and the pointer
    // stays valid for the timer's whole life.
    ScopedDebugTimer timed(timer.c_str());
    renderItems(tween, camera, noCamera);
}

void RenderGroup::onRemoved()
{
    clear();
}

void RenderGroup::endWalk()
{
    // Walks can nest, as when an item's update moves its own group: the inner end takes _walks
    // from 2 to 1 and leaves the blanks, since the outer walk may stand on one.
    if (--_walks > 0 || !_holes)
        return;
    _holes = false;
    _items.remove_if([](const Ref<AbstractRenderRequest>& item) { return !item; });
}

} // namespace vt
