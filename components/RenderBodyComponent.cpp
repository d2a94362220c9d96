/*
 * Makes a sprite from an image resource and keeps it in step with the stored position.
 */
#include "components/RenderBodyComponent.h"

#include "platform/media/image/Image.h"

namespace kestrix {

vt::Ref<RenderBodyComponent> RenderBodyComponent::Create(const vt::Ref<vt::ImageResource>& image)
{
    vt::Ref<RenderBodyComponent> body(new RenderBodyComponent());
    body->setImage(image);
    return body;
}

void RenderBodyComponent::setImage(const vt::Ref<vt::ImageResource>& image)
{
    _image = image;
    vt::Ref<vt::Image> loaded = image ? vt::cast<vt::Image>(image->get()) : nullptr;
    // A null resource still gets here, as a null image; x_pos and y_pos keep their values.
    _sprite = vt::ImageSprite::Create(loaded, 0, 0);
}

void RenderBodyComponent::move(float dx, float dy)
{
    x_pos += dx;
    y_pos += dy;
    if (_sprite)
        _sprite->move(dx, dy);
}

} // namespace kestrix
