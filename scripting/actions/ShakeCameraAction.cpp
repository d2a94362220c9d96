#include "scripting/actions/ShakeCameraAction.h"

#include "framework/GameKernel.h"
#include "gfx/ClampToInt.h"
#include "gfx/SpriteRenderingService.h"
#include "gfx/cameras/RenderCamera.h"
#include "platform/Random.h"

namespace vt {

ShakeCameraAction::~ShakeCameraAction()
{
    if (_camera)
        _camera->clearShake(this);
}

ShakeCameraAction* ShakeCameraAction::setIntensity(float pixels)
{
    _intensity = pixels;
    return this;
}

ShakeCameraAction* ShakeCameraAction::setDuration(float seconds)
{
    // A script's 1e30 seconds would overflow a plain cast to int.
    _duration = clampToInt(double(seconds * 60.0f));
    return this;
}

void ShakeCameraAction::init()
{
    GameKernel* kernel = getKernel();
    auto* renderer = kernel ? kernel->getService<SpriteRenderingService>() : nullptr;
    _camera = renderer ? renderer->getCamera() : nullptr;
}

void ShakeCameraAction::execute(float /*frameTime*/)
{
    if (_camera) {
        const float dx = randomFloat(-_intensity, _intensity);
        const float dy = randomFloat(-_intensity, _intensity);
        // The last frame shows the camera at rest again.
        if (_counter + 1 >= _duration)
            _camera->clearShake(this);
        else
            _camera->setShake(this, dx, dy);
    }
    ++_counter;
}

} // namespace vt
