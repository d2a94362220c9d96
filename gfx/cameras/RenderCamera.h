#pragma once
// RenderCamera: what is taken off world positions to draw them, held in a
// bounding rectangle and moved at each update by its behaviour, usually
// after a target sprite.
//
// `width` and `height` hold double the shown size, so the bounds tests
// halve them and centring a target quarters them. The render queue updates
// its camera twice a frame, before its requests and after them.
//
// A shake is an offset drawn on top of the position, never written into
// it: requests subtract getX and getY, which include the shakes, while the
// behaviour, the bounds tests and jumpToTarget work on the position alone.
// So whatever moves the camera during a shake (its behaviour, a zone
// change, another shake) moves it where it would have gone without one,
// and it rests there exactly once the shakes are taken off. The shaken
// view stays within the bounds (or no further out than the resting one):
// a camera at a zone's edge shakes inwards only.

#include "gfx/cameras/AbstractRenderCamera.h"
#include "gfx/cameras/CameraBehaviour.h"
#include "gfx/requests/AbstractSpriteRequest.h"

#include <vector>

namespace vt {

class RenderCamera : public AbstractRenderCamera
{
    VT_CLASS(RenderCamera, AbstractRenderCamera)
public:
    RenderCamera();
    ~RenderCamera() override;
    RenderCamera(const RenderCamera&) = delete;
    RenderCamera& operator=(const RenderCamera&) = delete;
    /// A camera of that width and height at (x, y) with a default behaviour.
    static Ref<RenderCamera> Create(int width, int height, int x, int y);

    /// Where requests are drawn from: the position plus the shakes, the
    /// shaken view kept within the bounds.
    [[nodiscard]] float getX() const override;
    [[nodiscard]] float getY() const override;
    [[nodiscard]] float getWidth() const override { return float(width); }
    [[nodiscard]] float getHeight() const override { return float(height); }
    [[nodiscard]] Position2D* getPosition() const override { return _position.get(); }
    [[nodiscard]] Rectangle2D* getBounds() const override { return _bounds.get(); }

    /// 1 while the camera can still move left (right, up, down) within
    /// its bounds.
    [[nodiscard]] virtual uint8_t isInLeftBounds() const;
    [[nodiscard]] virtual uint8_t isInRightBounds() const;
    [[nodiscard]] virtual uint8_t isInTopBounds() const;
    [[nodiscard]] virtual uint8_t isInBottomBounds() const;
    [[nodiscard]] virtual AbstractSpriteRequest* getTarget() const { return _target.get(); }
    virtual void setPosition(int x, int y);
    virtual void setBounds(float x, float y, float width, float height);
    /// Follows the sprite; Null changes nothing. A non-zero `jump` puts the
    /// camera on it at once; then the behaviour's afterTargetSet.
    virtual void setTarget(const Ref<AbstractSpriteRequest>& target, uint8_t jump);
    /// Centres the target, clamped to the bounds; nothing without a target.
    virtual void jumpToTarget();
    /// A new position of the target relative to the camera; Null without.
    [[nodiscard]] virtual Ref<Position2D> getTargetPosition() const;
    [[nodiscard]] virtual uint8_t hasTarget() const { return _target ? 1 : 0; }
    /// Binds the behaviour to this camera, then its afterCameraSet.
    virtual void setBehaviour(const Ref<CameraBehaviour>& behaviour);
    /// The behaviour's update.
    virtual void update(float frameTime);

    /// Sets the shake offset of one source (a shake action), replacing the
    /// one it set before; the offsets of all sources add up.
    virtual void setShake(const Object* source, float dx, float dy);
    /// Takes the source's offset off; nothing when it has none.
    virtual void clearShake(const Object* source);

    Ref<Position2D> _screenPosition;
    Ref<Position2D> _position;
    Ref<Position2D> _previousPosition;
    Ref<Rectangle2D> _bounds;
    Ref<AbstractSpriteRequest> _target;
    Ref<CameraBehaviour> _behaviour;
    int width = 0;
    int height = 0;

private:
    struct Shake
    {
        const Object* source;
        float dx, dy;
    };
    void sumShakes();

    std::vector<Shake> _shakes;
    float _shakeX = 0.0f; // the sum of _shakes; exactly 0 without any
    float _shakeY = 0.0f;
};

} // namespace vt
