/*
 * Stores the camera flag and compares requests by z-index: 2 against 5 gives -3.
 */
#include "gfx/requests/AbstractRenderRequest.h"

namespace vt {

AbstractRenderRequest* AbstractRenderRequest::ignoreCamera(uint8_t flag)
{
    _ignoreCamera = flag;
    return this;
}

int AbstractRenderRequest::SortByZIndex(Object* a, Object* b)
{
    auto* x = dynamic_cast<AbstractRenderRequest*>(a);
    auto* y = dynamic_cast<AbstractRenderRequest*>(b);
    // A null or an object of another type counts as equal.
    if (!x || !y)
        return 0;
    return int(x->getZIndex()) - int(y->getZIndex());
}

} // namespace vt
