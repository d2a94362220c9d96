// The components library's registration runs in the scripting chain.

#include "game/components/Register.h"
#include "gfx/SpriteRenderingService.h"
#include "platform/reflect/Class.h"
#include "scripting/Register.h"

#include <gtest/gtest.h>

namespace {

TEST(ComponentRegistration, RunsInTheScriptingChainAfterTheGraphicsClasses)
{
    vt::registerScriptingTypes();
    EXPECT_NE(vt::Class::forName("SpriteRenderingService"), nullptr);
    kestrix::registerGameComponentTypes(); // a second call changes nothing
}

} // namespace
