#pragma once
// Particle: one pixel of a PixelParticlesRequest. Only the position and
// the speed are used; the other fields are carried for callers.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <cstdint>

namespace vt {

class Particle : public Object
{
    VT_CLASS(Particle, Object)
public:
    float _xPos = 0;
    float _yPos = 0;
    float _xSpeed = 0;
    float _ySpeed = 0;
    float _gravity = 0;
    uint8_t colorRed = 0;
    uint8_t colorGreen = 0;
    uint8_t colorBlue = 0;
    int width = 1;
    int height = 1;
    float _alpha = 1;
    float _alphaDecay = 0;
};

} // namespace vt
