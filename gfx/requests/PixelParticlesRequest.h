#pragma once
// PixelParticlesRequest: one-pixel particles flying from an emission point
// at random speeds, one step per update whatever the frame time. They are
// drawn with whatever drawing state the platform holds and without the
// camera.

#include "gfx/requests/AbstractRenderRequest.h"
#include "gfx/requests/Particle.h"

#include <vector>

namespace vt {

class PixelParticlesRequest : public AbstractRenderRequest
{
    VT_CLASS(PixelParticlesRequest, AbstractRenderRequest)
public:
    /// Adds `count` particles at the emission point with x and y speeds
    /// drawn from -1.0 to 1.0 by the platform's random generator.
    virtual void makeParticles(int count);

    [[nodiscard]] float getX() const override { return _xPos; }
    [[nodiscard]] float getY() const override { return _yPos; }
    /// Moves every particle by its speed.
    void update(float frameTime) override;
    /// A filled 1 x 1 rectangle per particle.
    void render(double tween, AbstractRenderCamera* camera, int noCamera) override;

    float _xPos = 0;
    float _yPos = 0;
    std::vector<Ref<Particle>> _particles;
};

} // namespace vt
