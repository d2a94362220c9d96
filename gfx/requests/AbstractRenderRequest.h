#pragma once
// AbstractRenderRequest: the base of everything drawn. The render queue and
// render groups call update once per frame on every request, then render on
// the visible ones, in the order they hold them.
//
// The camera offset rule, honoured by the requests that follow the camera:
// a request is drawn at its drawn position minus the camera's position,
// unless the no-camera flag handed to render is non-zero, the camera is
// Null or the request ignores the camera.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <cstdint>
#include <string>

namespace vt {

class AbstractRenderCamera;

class AbstractRenderRequest : public Object
{
    VT_CLASS(AbstractRenderRequest, Object)
public:
    AbstractRenderRequest() = default;
    AbstractRenderRequest(const AbstractRenderRequest&) = delete;
    AbstractRenderRequest& operator=(const AbstractRenderRequest&) = delete;

    virtual void setIdentifier(const std::string& name) { _identifier = name; }
    /// The name the request was added under ("" when none).
    [[nodiscard]] virtual std::string getIndentifier() const { return _identifier; }
    virtual void setVisible(uint8_t flag) { _isVisible = flag; }
    /// setVisible(0), so subclasses that extend setVisible see it.
    virtual void hide() { setVisible(0); }
    virtual void show() { setVisible(1); }
    [[nodiscard]] virtual uint8_t isVisible() const { return _isVisible; }
    [[nodiscard]] virtual uint16_t getZIndex() const { return _zIndex; }
    virtual void setZIndex(uint16_t z) { _zIndex = z; }
    [[nodiscard]] virtual uint8_t isIgnoringCamera() const { return _ignoreCamera; }
    /// Returns the request, so calls chain.
    virtual AbstractRenderRequest* ignoreCamera(uint8_t flag);
    /// Does nothing here; sprites and groups move.
    virtual void move(float /*dx*/, float /*dy*/) {}
    [[nodiscard]] virtual float getX() const = 0;
    [[nodiscard]] virtual float getY() const = 0;
    /// Once per frame, visible or not; the frame time in milliseconds.
    virtual void update(float frameTime) = 0;
    /// Draws the request. `camera` may be Null; a non-zero `noCamera`
    /// draws without the camera offset.
    virtual void render(double tween, AbstractRenderCamera* camera, int noCamera) = 0;
    /// Called when the request is removed from a group or the queue.
    virtual void onRemoved() {}

    /// The z-index of a minus that of b (0 when either is not a request).
    static int SortByZIndex(Object* a, Object* b);

    std::string _identifier;
    uint16_t _zIndex = 1;
    uint8_t _ignoreCamera = 0;
    uint8_t _isVisible = 1;

protected:
    /// True when the camera offset rule subtracts the camera's position.
    [[nodiscard]] bool followsCamera(const AbstractRenderCamera* camera, int noCamera) const
    {
        return noCamera == 0 && camera != nullptr && _ignoreCamera == 0;
    }
};

} // namespace vt
