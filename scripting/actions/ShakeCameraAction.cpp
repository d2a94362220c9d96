#include "scripting/actions/ShakeCameraAction.h"

#include "framework/GameKernel.h"
#include "gfx/cameras/RenderCamera.h"
#include "gfx/SpriteRenderingService.h"
#include "platform/Random.h"

namespace vt {

ShakeCameraAction* ShakeCameraAction::setIntensity(float pixels)
{
    _intensity = pixels;
    return this;
}

ShakeCameraAction* ShakeCameraAction::setDuration(float seconds)
{
    _duration = int(seconds * 60.0f);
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
        float dx = randomFloat(-_intensity, _intensity);
        float dy = randomFloat(-_intensity, _intensity);
        _camera->getPosition()->addValue(dx, dy);
    }
    ++_counter;
}

} // namespace vt
