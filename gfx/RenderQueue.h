#pragma once
// RenderQueue: the outermost render requests of a frame, which it draws one
// after another through its one camera.
//
// The order is the order of adding until a request is removed: the bag
// then moves its last request into the freed place. Names map to requests
// in a lookup that removal leaves alone (removeGroup aside), so a removed
// request stays findable until another takes its name.

#include "framework/ObjectBag.h"
#include "gfx/requests/AbstractRenderRequest.h"
#include "gfx/cameras/RenderCamera.h"

#include <map>
#include <string>

namespace vt {

class RenderQueue : public Object
{
    VT_CLASS(RenderQueue, Object)
public:
    RenderQueue();
    RenderQueue(const RenderQueue&) = delete;
    RenderQueue& operator=(const RenderQueue&) = delete;

    virtual void setCamera(const Ref<RenderCamera>& camera) { _camera = camera; }
    [[nodiscard]] virtual RenderCamera* getCamera() const { return _camera.get(); }
    /// Appends the request and maps a non-empty name to it; Null is
    /// ignored. Returns the request.
    virtual AbstractRenderRequest* add(const Ref<AbstractRenderRequest>& request,
                                       const std::string& name);
    /// Takes the request out of the bag (the last one fills its place) and
    /// calls its onRemoved, also when it was not queued. The flag is not
    /// used; the lookup keeps the name.
    virtual void remove(AbstractRenderRequest* request, uint8_t flag);
    /// Forgets the name and takes its request out of the bag, without
    /// onRemoved.
    virtual void removeGroup(const std::string& name);
    /// Empties the bag; the lookup stays and no onRemoved is called.
    virtual void clear(uint8_t flag);
    /// Sorts by z-index, ascending when the flag is set.
    virtual void sort(uint8_t ascending);
    virtual void _addLookup(const Ref<AbstractRenderRequest>& request, const std::string& name);
    /// The request under the name, or Null.
    [[nodiscard]] virtual AbstractRenderRequest* getRequest(const std::string& name) const;
    /// The camera, every request (visible or not) in bag order, the camera
    /// again.
    virtual void update(float frameTime);
    /// Every visible request in bag order through the camera; an invisible
    /// one writes a debug line. A non-zero clearAfter empties the bag after.
    virtual void render(float frameTime, int clearAfter);
    /// "RenderQueue.trace {\n", one entry per request and "\n", then "}".
    [[nodiscard]] virtual std::string trace() const;
    /// The number of leaves of all requests.
    [[nodiscard]] virtual int countItems() const;

    Ref<ObjectBag> _renderObjects;
    std::map<std::string, Ref<AbstractRenderRequest>> _renderObjectsLookup;
    Ref<RenderCamera> _camera;
};

} // namespace vt
