#include "platform/BlockPool.h"
#include "platform/Sanitizer.h"

#include "EntityTestTypes.h"

using namespace vt;
using namespace vt::test;

namespace {

using EntityMemoryTest = EntityTest;

// Entities and components of several sizes (a derived component is larger
// than its base) all give back exactly what they took: a block returned
// under the wrong size would go to another size's pool.
TEST_F(EntityMemoryTest, EveryBlockGoesBackUnderItsOwnSize)
{
    const ptrdiff_t before = internal::poolUse().blockBytesInUse;
    {
        std::vector<Ref<EntityComponent>> held;
        for (int i = 0; i < 100; ++i) {
            makeEntity({positionClass(), velocityClass(), healthClass(), bodyClass()});
            held.push_back(make<FastPositionComponent>());
        }
        if (!KX_ADDRESS_SANITIZER) {
            EXPECT_GT(internal::poolUse().blockBytesInUse, before);
        }
        world->clearEntities();
        world = make<World>();
    }
    EXPECT_EQ(internal::poolUse().blockBytesInUse, before);
}

} // namespace
