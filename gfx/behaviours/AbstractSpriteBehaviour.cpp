/*
 * Supplies the easing part shared by sprite behaviours: a replaceable function, chosen by type,
 * that turns progress into a value.
 */
#include "gfx/behaviours/AbstractSpriteBehaviour.h"

#include "platform/Exception.h"

namespace vt {

// A placeholder that throws makes a forgotten setTransition show up with a clear message at the
// first call.
AbstractSpriteBehaviour::AbstractSpriteBehaviour()
    : _transitionFunction([](float, float, float, float) -> float {
          throw Exception("No transition function set");
      })
{
}

void AbstractSpriteBehaviour::setTransition(uint8_t type)
{
    _transitionType = type;
    if (type == TRANSITION_LINEAR)
        _transitionFunction = &TransitionFunction_Linear;
    else if (type == TRANSITION_EASE_IN)
        _transitionFunction = &TransitionFunction_EaseIn;
}

float AbstractSpriteBehaviour::TransitionFunction_Linear(float t, float start, float change,
                                                         float /*duration*/)
{
    // From 10 with a change of 20, t = 0.5 gives 20.
    return start + t * change;
}

float AbstractSpriteBehaviour::TransitionFunction_EaseIn(float t, float start, float change,
                                                         float /*duration*/)
{
    // The same values give 15 here, as the squared t starts slowly and still reaches 30 at t = 1.
    return start + change * t * t;
}

} // namespace vt
