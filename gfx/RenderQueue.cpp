/*
 * Keeps requests in two containers: an ordered bag that updating, drawing, tracing and counting
 * walk by index, and a name map used for lookups. Adding fills both, and removeGroup takes from
 * both, while remove, clear and sort work on the bag alone. Both containers hold references, so a
 * request that has left the bag lives on while the map still names it. One camera is shared by all
 * requests and may be absent.
 */
#include "gfx/RenderQueue.h"

#include "gfx/RenderGroup.h"
#include "platform/System.h"

namespace vt {

RenderQueue::RenderQueue() : _renderObjects(make<ObjectBag>()) {}

AbstractRenderRequest* RenderQueue::add(const Ref<AbstractRenderRequest>& request,
                                        const std::string& name)
{
    if (request) {
        _renderObjects->add(request);
        _addLookup(request, name);
    }
    return request.get();
}

void RenderQueue::_addLookup(const Ref<AbstractRenderRequest>& request, const std::string& name)
{
    // An empty name is not stored, otherwise all unnamed requests would compete for one key. A
    // name used twice leads to the newer request, while the older one stays in the bag and is
    // still updated and drawn.
    if (!name.empty() && request)
        _renderObjectsLookup[name] = request;
}

void RenderQueue::remove(AbstractRenderRequest* request, uint8_t /*flag*/)
{
    // The bag may hold the last reference to the request. This extra one keeps the object alive
    // past removeObject, so that onRemoved can still be called on it.
    Ref<AbstractRenderRequest> keep(request);
    _renderObjects->removeObject(request);
    if (request)
        request->onRemoved();
}

void RenderQueue::removeGroup(const std::string& name)
{
    auto it = _renderObjectsLookup.find(name);
    if (it == _renderObjectsLookup.end())
        return;
    // Copied before the erase, which destroys the map's own reference and makes the iterator
    // unusable; the pointer handed to removeObject thus still points to a live object.
    Ref<AbstractRenderRequest> request = it->second;
    _renderObjectsLookup.erase(it);
    _renderObjects->removeObject(request.get());
}

void RenderQueue::clear(uint8_t /*flag*/)
{
    _renderObjects->clear();
}

void RenderQueue::sort(uint8_t ascending)
{
    // The bag's sort wants 1, 0 or -1.
    _renderObjects->sort(ascending ? ObjectBag::SORT_ASC : ObjectBag::SORT_DESC,
                         [](Object* a, Object* b) {
                             // Reduces the z-index order to its sign: 7 becomes 1, -3 becomes -1
                             // and 0 stays 0.
                             int order = AbstractRenderRequest::SortByZIndex(a, b);
                             return order > 0 ? 1 : (order < 0 ? -1 : 0);
                         });
}

AbstractRenderRequest* RenderQueue::getRequest(const std::string& name) const
{
    auto it = _renderObjectsLookup.find(name);
    return it == _renderObjectsLookup.end() ? nullptr : it->second.get();
}

void RenderQueue::update(float frameTime)
{
    // Holds the camera through its own update, even if that update leads to setCamera replacing
    // the member.
    Ref<RenderCamera> camera = _camera;
    if (camera)
        camera->update(frameTime);
    // The size is read live and each request held while it runs, so a
    // request may add or remove requests during its update.
    for (int i = 0; i < _renderObjects->getSize(); ++i) {
        Ref<AbstractRenderRequest> request(_renderObjects->getAs<AbstractRenderRequest>(i));
        if (request)
            request->update(frameTime);
    }
    // Reads the member again instead of the local, so a camera set by a request during the loop is
    // the one updated here.
    if (_camera)
        _camera->update(frameTime);
}

void RenderQueue::render(float frameTime, int clearAfter)
{
    // The whole pass draws through this one camera, so a setCamera call made while a request
    // renders counts from the next render. Without a camera the requests are handed Null.
    Ref<RenderCamera> camera = _camera;
    for (int i = 0; i < _renderObjects->getSize(); ++i) {
        Ref<AbstractRenderRequest> request(_renderObjects->getAs<AbstractRenderRequest>(i));
        if (!request)
            continue;
        if (request->isVisible())
            request->render(double(frameTime), camera.get(), 0);
        else
            debugOutput(request->getIndentifier() + " is invisble");
    }
    if (clearAfter != 0)
        clear(0);
}

std::string RenderQueue::trace() const
{
    std::string text = "RenderQueue.trace {\n";
    for (int i = 0; i < _renderObjects->getSize(); ++i)
        if (auto* request = _renderObjects->getAs<AbstractRenderRequest>(i))
            text += RenderGroup::traceEntry(request) + "\n";
    return text + "}";
}

int RenderQueue::countItems() const
{
    int count = 0;
    for (int i = 0; i < _renderObjects->getSize(); ++i)
        if (auto* request = _renderObjects->getAs<AbstractRenderRequest>(i))
            count += RenderGroup::countEntry(request);
    return count;
}

} // namespace vt
