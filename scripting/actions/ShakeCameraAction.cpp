#include "scripting/actions/ShakeCameraAction.h"

#include "framework/GameKernel.h"
#include "gfx/SpriteRenderingService.h"
#include "gfx/cameras/RenderCamera.h"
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
        // Each frame's offset replaces the last one instead of adding to it,
        // and the last frame takes it back: the game's following camera is
        // not put back on its target every frame, so summed offsets would
        // leave it off its place (showing the rock past a zone) for good.
        if (_counter + 1 >= _duration)
            dx = dy = 0.0f;
        _camera->getPosition()->addValue(dx - _shownX, dy - _shownY);
        _shownX = dx;
        _shownY = dy;
    }
    ++_counter;
}

} // namespace vt
