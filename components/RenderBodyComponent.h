#pragma once
// RenderBodyComponent: what an entity looks like and where it is, in map pixels.

#include "entities/EntityComponent.h"
#include "gfx/requests/ImageSprite.h"
#include "gfx/resources/ImageResource.h"

#include <cstdint>
#include <string>

namespace kestrix {

class RenderBodyComponent : public vt::EntityComponent
{
    VT_CLASS(RenderBodyComponent, vt::EntityComponent)
public:
    /// A body with the image set.
    static vt::Ref<RenderBodyComponent> Create(const vt::Ref<vt::ImageResource>& image);
    /// Keeps the resource and makes the sprite of its image at (0, 0).
    void setImage(const vt::Ref<vt::ImageResource>& image);
    [[nodiscard]] vt::ImageSprite* getSprite() const { return _sprite.get(); }
    /// Moves the position and the sprite; without a sprite, the position only.
    void move(float dx, float dy);

    std::string sprite_name;
    std::string animation_name;
    std::string frameset_name;
    int32_t frame = 0;
    float sprite_alpha = 0.0f;
    float rotation_speed = 0.0f;
    float x_pos = 0.0f;
    float y_pos = 0.0f;
    std::string layer_name;
    vt::Ref<vt::ImageSprite> _sprite;
    vt::Ref<vt::ImageResource> _image;
};

} // namespace kestrix
