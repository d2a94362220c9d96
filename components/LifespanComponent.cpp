/*
 * Builds a lifespan component with its delay set and its elapsed time at 0.
 */
#include "components/LifespanComponent.h"

namespace kestrix {

vt::Ref<LifespanComponent> LifespanComponent::Create(float deleteAfter)
{
    vt::Ref<LifespanComponent> c(new LifespanComponent());
    c->delete_after = deleteAfter;
    return c;
}

} // namespace kestrix
