#include "gfx/resources/FileResource.h"

#include "platform/stream/Stream.h"

namespace vt {

Ref<Object> FileResource::_get()
{
    // Read-only: nothing that reads a data file may change it.
    return openStream(_definition->getFileName(), true, false);
}

} // namespace vt
