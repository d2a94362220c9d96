#pragma once
// AbstractSpriteBehaviour: an object that acts on one target request per
// update and ends on its own (isFinished). The sprite-behaviour service
// runs behaviours and drops them once finished.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <cstdint>
#include <functional>

namespace vt {

class AbstractSpriteBehaviour : public Object
{
    VT_CLASS(AbstractSpriteBehaviour, Object)
public:
    static constexpr uint8_t TRANSITION_LINEAR = 1;
    static constexpr uint8_t TRANSITION_EASE_IN = 2;
    static constexpr uint8_t TRANSITION_EASE_OUT = 3;
    static constexpr uint8_t TRANSITION_EASE_IN_OUT = 4;

    /// An easing function of (t, start, change, duration), t in 0..1.
    using TransitionFunction = std::function<float(float, float, float, float)>;

    AbstractSpriteBehaviour();
    AbstractSpriteBehaviour(const AbstractSpriteBehaviour&) = delete;
    AbstractSpriteBehaviour& operator=(const AbstractSpriteBehaviour&) = delete;

    [[nodiscard]] virtual uint8_t isFinished() const { return _isFinished; }
    virtual void finished() { _isFinished = 1; }
    /// Linear (1) or ease-in (2) select their function; 3 and 4 keep the
    /// current one.
    virtual void setTransition(uint8_t type);
    virtual void setTarget(const Ref<Object>& target) = 0;
    virtual void update(float frameTime) = 0;
    /// Run by the service when it starts and when it drops the behaviour.
    virtual void onStart() {}
    virtual void onFinish() {}

    /// start + t * change.
    static float TransitionFunction_Linear(float t, float start, float change, float duration);
    /// start + change * t * t.
    static float TransitionFunction_EaseIn(float t, float start, float change, float duration);

    uint8_t _transitionType = 0;
    /// Until setTransition picks one, calling it fails.
    TransitionFunction _transitionFunction;
    float _elapsedTime = 0;
    uint8_t _isFinished = 0;
};

} // namespace vt
