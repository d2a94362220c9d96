/*
 * Emits particles at a shared point, moves them by their own speed in update and draws them in
 * render; none of these steps removes a particle.
 */
#include "gfx/requests/PixelParticlesRequest.h"

#include "platform/Random.h"
#include "platform/media/gfx/Draw.h"

namespace vt {

void PixelParticlesRequest::makeParticles(int count)
{
    // New particles join the existing ones; a count of 0 or less adds none.
    for (int i = 0; i < count; ++i) {
        Ref<Particle> particle = make<Particle>();
        particle->_xPos = _xPos;
        particle->_yPos = _yPos;
        particle->_xSpeed = randomFloat(-1.0f, 1.0f);
        particle->_ySpeed = randomFloat(-1.0f, 1.0f);
        _particles.push_back(particle);
    }
}

void PixelParticlesRequest::update(float /*frameTime*/)
{
    for (const Ref<Particle>& p : _particles) {
        p->_xPos += p->_xSpeed;
        p->_yPos += p->_ySpeed;
    }
}

void PixelParticlesRequest::render(double /*tween*/, AbstractRenderCamera* /*camera*/,
                                   int /*noCamera*/)
{
    for (const Ref<Particle>& p : _particles)
        Draw::rect(p->_xPos, p->_yPos, 1, 1);
}

} // namespace vt
