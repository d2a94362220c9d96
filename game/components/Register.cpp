/*
 * Forwards to the gfx type registration, adding no types itself.
 */
#include "game/components/Register.h"

#include "gfx/Register.h"

namespace kestrix {

void registerGameComponentTypes()
{
    vt::registerGfxTypes();
}

} // namespace kestrix
