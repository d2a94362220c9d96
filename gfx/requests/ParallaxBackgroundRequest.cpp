/*
 * Builds a group of screen-fixed tile requests and scrolls them from the camera's movement. Each
 * tile request is held twice: the group draws it, while its layer in _layers changes its offset.
 */
#include "gfx/requests/ParallaxBackgroundRequest.h"

#include "gfx/ClampToInt.h"
#include "gfx/cameras/AbstractRenderCamera.h"

namespace vt {

Ref<ParallaxBackgroundRequest> ParallaxBackgroundRequest::Create(float x, float y)
{
    Ref<ParallaxBackgroundRequest> background = make<ParallaxBackgroundRequest>();
    background->_xPos = x;
    background->_yPos = y;
    return background;
}

int ParallaxBackgroundRequest::addLayer(const Ref<Image>& image, int width, int height,
                                        float xOffset, float yOffset)
{
    // The position is computed once, so later changes to _xPos or _yPos do not move existing
    // layers.
    Ref<TileImageRequest> tiles = TileImageRequest::Create(image, clampToInt(_xPos + xOffset),
                                                           clampToInt(_yPos + yOffset), 0, 0);
    tiles->ignoreCamera(1);
    tiles->setDimensions(width, height);
    _layers.push_back(ParallaxBackgroundLayer::Create(tiles));
    add(tiles, "");
    return int(_layers.size()) - 1;
}

void ParallaxBackgroundRequest::setLayerSpeed(int index, float xSpeed, float ySpeed)
{
    if (index < 0 || size_t(index) >= _layers.size())
        return;
    _layers[size_t(index)]->xSpeed = xSpeed;
    _layers[size_t(index)]->ySpeed = ySpeed;
}

void ParallaxBackgroundRequest::scrollLayers(float dx, float dy)
{
    for (const Ref<ParallaxBackgroundLayer>& layer : _layers)
        layer->scroll(dx, dy);
}

void ParallaxBackgroundRequest::render(double tween, AbstractRenderCamera* camera, int noCamera)
{
    RenderGroup::render(tween, camera, noCamera);
    // Without a camera the remembered position stays, so the next render with one scrolls by the
    // whole gap.
    if (!camera)
        return;
    float cx = camera->getX(), cy = camera->getY();
    if (cx == _previousCameraX && cy == _previousCameray)
        return;
    // Previous minus current gives the opposite direction: a camera going from 100 to 108 passes
    // -8, which a layer of speed 4 turns into -2.
    scrollLayers(_previousCameraX - cx, _previousCameray - cy);
    _previousCameraX = cx;
    _previousCameray = cy;
}

} // namespace vt
