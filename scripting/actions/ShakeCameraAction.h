#pragma once
// ShakeCameraAction: shakes the sprite-rendering service's camera by a
// fresh random offset each frame for a number of frames. The offset is the
// camera's shake for this action (RenderCamera::setShake), drawn on top of
// its position and never written into it, so whatever else moves the
// camera meanwhile (its behaviour, a zone change, a second shake) is not
// disturbed: the camera stands where it would have stood without the
// shake on the shake's last frame, and also when the action is dropped
// before then.

#include "gfx/cameras/RenderCamera.h"
#include "scripting/actions/BackgroundAction.h"

namespace vt {

class ShakeCameraAction : public BackgroundAction
{
    VT_CLASS(ShakeCameraAction, BackgroundAction)
public:
    ShakeCameraAction() = default;
    /// Takes its offset off the camera when dropped unfinished.
    ~ShakeCameraAction() override;
    ShakeCameraAction(const ShakeCameraAction&) = delete;
    ShakeCameraAction& operator=(const ShakeCameraAction&) = delete;

    /// The largest offset in pixels, either way on each axis.
    ShakeCameraAction* setIntensity(float pixels);
    /// Seconds at 60 frames a second, truncated to whole frames; seconds
    /// past what an int of frames holds give the nearest int, not-a-number
    /// gives 0 frames. Never fails.
    ShakeCameraAction* setDuration(float seconds);

    void init() override;
    void execute(float frameTime) override;
    [[nodiscard]] bool isFinished() const override { return _counter >= _duration; }

    Ref<RenderCamera> _camera;
    int _counter = 0;
    float _intensity = 2.0f;
    int _duration = 120;
};

} // namespace vt
