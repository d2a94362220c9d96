#pragma once
// CameraBehaviour: moves a camera on each update. The default one keeps
// the target at the centre of the shown area, without clamping.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

namespace vt {

class RenderCamera;

class CameraBehaviour : public Object
{
    VT_CLASS(CameraBehaviour, Object)
public:
    /// The camera moved (not owned: the camera owns its behaviour).
    virtual void setCamera(RenderCamera* camera) { _camera = camera; }
    /// Hooks run after the camera's target or the camera itself was set.
    virtual void afterTargetSet() {}
    virtual void afterCameraSet() {}
    /// Remembers the camera's position, then centres its target.
    virtual void update(float frameTime);

    RenderCamera* _camera = nullptr;
};

} // namespace vt
