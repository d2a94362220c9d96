#pragma once
// ParticleGeneratorComponent: generates a burst of particle sprites once, where its entity dies.

#include "entities/EntityComponent.h"
#include "gfx/requests/ImageSprite.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrix {

class ParticleGeneratorComponent : public vt::EntityComponent
{
    VT_CLASS(ParticleGeneratorComponent, vt::EntityComponent)
public:
    /// The particle sprites generated (a container: a plain member, not a
    /// registered field).
    std::vector<vt::Ref<vt::ImageSprite>> _particles;

    float x_pos = 0.0f;
    float y_pos = 0.0f;
    int32_t min_particles = 0;
    int32_t max_particles = 0;
    int32_t min_frame = 0;
    int32_t max_frame = 0;
    std::string particle_sprite;
    std::string animation_name;
    std::string frameset_name;
    float particle_lifespan = 0.0f;
    int32_t min_lifespan = 0;
    int32_t max_lifespan = 0;
    int32_t _to_generate = -1;
    int32_t _generated = 0;
};

} // namespace kestrix
