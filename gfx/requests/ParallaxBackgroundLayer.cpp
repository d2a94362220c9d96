/*
 * Shifts a tile image's offset by the camera's movement divided by a per-axis speed.
 */
#include "gfx/requests/ParallaxBackgroundLayer.h"

namespace vt {

Ref<ParallaxBackgroundLayer> ParallaxBackgroundLayer::Create(const Ref<TileImageRequest>& image)
{
    Ref<ParallaxBackgroundLayer> layer = make<ParallaxBackgroundLayer>();
    layer->image = image;
    return layer;
}

void ParallaxBackgroundLayer::scroll(float dx, float dy)
{
    if (!image)
        return;
    // The zero test avoids the division; otherwise dx -8 at xSpeed 4 takes an offset of 10 to 8.
    float x = xSpeed == 0 ? 0.0f : image->_xOff + dx / xSpeed;
    float y = ySpeed == 0 ? 0.0f : image->_yOff + dy / ySpeed;
    image->setOffset(x, y);
}

} // namespace vt
