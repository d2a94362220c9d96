#pragma once
// PathFollowerPoint: one leg of a path: the speed to move at, the distance
// after which the leg is done, and the frame set shown meanwhile.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <cstdint>
#include <string>

namespace kestrix {

class PathFollowerPoint : public vt::Object
{
    VT_CLASS(PathFollowerPoint, vt::Object)
public:
    std::string _frameset;
    std::string _animation; // neither filled nor read by the game
    int32_t _animationSpeed = 0;
    float _xSpeed = 0.0f;
    float _ySpeed = 0.0f;
    float _duration = 0.0f;
    float _xDistance = 0.0f;
    float _yDistance = 0.0f;
};

} // namespace kestrix
