#pragma once
// AbstractSpriteAnimation: the base of the per-sprite sequences that a
// sprite's AnimationHandler runs one after another. The framework defines
// no concrete animation; games derive their own.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <cstdint>

namespace vt {

class AbstractSpriteAnimation : public Object
{
    VT_CLASS(AbstractSpriteAnimation, Object)
public:
    [[nodiscard]] virtual uint8_t isFinished() const { return _isFinished; }
    /// Marks the animation ended; its handler then moves on.
    virtual void finished() { _isFinished = 1; }
    /// The object the animation acts on (not owned: it owns the handler).
    virtual void setParent(Object* parent) = 0;
    virtual void update(float frameTime) = 0;

    uint8_t _isFinished = 0;
};

} // namespace vt
