/*
 * Pins how tags and groups answer once entities are retagged, removed or reused. A tag leads to
 * the entity that took it last while an entity reports its own last tag, so the two directions can
 * disagree. A group is a list in which an entity stands once, and removal may reorder it. World
 * deletion takes effect in execute, whereas removal through the entity manager leaves tag and
 * group entries behind.
 */
#include "EntityTestTypes.h"

using namespace vt;
using namespace vt::test;

namespace {

class TagsAndGroups : public EntityTest
{
protected:
    TagManager* tags() { return world->getTagManager(); }
    GroupManager* groups() { return world->getGroupManager(); }
};

TEST_F(TagsAndGroups, TagFindsTheEntityRegisteredLastAndEntityKeepsItsLastTag)
{
    Entity* a = world->createEntity();
    Entity* b = world->createEntity();
    EXPECT_EQ(a->getTag(), "");
    EXPECT_FALSE(tags()->isRegistered("player"));

    EXPECT_EQ(a->setTag("player"), a);
    b->setTag("player");
    EXPECT_EQ(tags()->getEntity("player"), b);
    EXPECT_EQ(tags()->getTagEntity("player"), b);
    // Losing the tag to b does not touch what a reports; only the lookup by tag has moved on.
    EXPECT_EQ(a->getTag(), "player");

    b->setTag("boss");
    EXPECT_EQ(b->getTag(), "boss");
    // The second tag is added beside the first, so both lead to b although getTag gives just
    // "boss".
    EXPECT_EQ(tags()->getEntity("player"), b);
    EXPECT_EQ(tags()->getEntity("boss"), b);
    EXPECT_EQ(tags()->getEntity("Boss"), nullptr);

    // "" is a tag like any other.
    a->setTag("");
    EXPECT_TRUE(tags()->isRegistered(""));
    EXPECT_EQ(tags()->getEntity(""), a);
}

TEST_F(TagsAndGroups, UnregisterAndRemoveDropOnlyWhatIsTheirs)
{
    Entity* a = world->createEntity();
    Entity* b = world->createEntity();
    tags()->registerTag("player", a);
    tags()->registerTag("player", b);
    tags()->remove(a); // the tag has been taken over by b
    // The entity's own record goes, but the lookup stays because it now points to b.
    EXPECT_EQ(a->getTag(), "");
    EXPECT_EQ(tags()->getEntity("player"), b);

    tags()->unregister("player");
    EXPECT_FALSE(tags()->isRegistered("player"));
    EXPECT_EQ(b->getTag(), "");
    // Repeating both calls shows that an absent tag and an untagged entity are tolerated.
    tags()->unregister("player");
    tags()->remove(a);
}

TEST_F(TagsAndGroups, SweepLeavesATagTakenOverByANewerEntity)
{
    Entity* old = world->createEntity();
    old->setTag("player");
    world->deleteEntity(old);
    Entity* newer = world->createEntity();
    newer->setTag("player");
    // The old entity is swept after the newer one claimed the tag, so the sweep must check the
    // holder before dropping it.
    world->execute(16);
    EXPECT_EQ(tags()->getEntity("player"), newer);
    EXPECT_EQ(tags()->getEntityTag(old), "");
}

TEST_F(TagsAndGroups, DumpTagsListsTagsInKeyOrder)
{
    Entity* a = world->createEntity();
    Entity* b = world->createEntity();
    // Tagged in reverse order, so the dump can't pass by listing insertion order.
    b->setTag("zeta");
    a->setTag("alpha");
    tags()->dumpTags();
    EXPECT_EQ(debugLines,
              (std::vector<std::string>{"TagManager.tags {", "  alpha => " + a->toString(),
                                        "  zeta => " + b->toString(), "}"}));
}

TEST_F(TagsAndGroups, EntityIsInOneGroupAtATime)
{
    Entity* e = world->createEntity();
    Entity* other = world->createEntity();
    EXPECT_FALSE(groups()->isGrouped(e));
    EXPECT_EQ(groups()->getGroupOf(nullptr), "");
    EXPECT_EQ(groups()->getEntities("none"), nullptr);

    e->setGroup("zone_entities");
    other->setGroup("zone_entities");
    e->setGroup("zone_entities"); // moves it to the end
    ObjectBag* zone = groups()->getEntities("zone_entities");
    ASSERT_EQ(zone->getSize(), 2);
    EXPECT_EQ(zone->get(0), other);
    EXPECT_EQ(zone->get(1), e);

    // An empty name leaves the membership as it is, unlike the empty tag, which is registered.
    e->setGroup("");
    EXPECT_EQ(groups()->getGroupOf(e), "zone_entities");

    e->setGroup("level_zones");
    EXPECT_FALSE(zone->contains(e));
    EXPECT_EQ(groups()->getGroupOf(e), "level_zones");
    EXPECT_TRUE(groups()->isGrouped(e));
}

TEST_F(TagsAndGroups, RemovalMovesTheLastEntityIntoTheHole)
{
    std::vector<Entity*> es;
    for (int i = 0; i < 4; ++i) {
        es.push_back(world->createEntity());
        es.back()->setGroup("g");
    }
    groups()->remove(es[1]);
    // The second call must do nothing: acting on a remembered index 1 would take out es[3], which
    // has just moved there.
    groups()->remove(es[1]);
    ObjectBag* g = groups()->getEntities("g");
    ASSERT_EQ(g->getSize(), 3);
    EXPECT_EQ(g->get(0), es[0]);
    EXPECT_EQ(g->get(1), es[3]);
    EXPECT_EQ(g->get(2), es[2]);
    EXPECT_FALSE(groups()->isGrouped(es[1]));

    for (Entity* e : {es[0], es[2], es[3]})
        groups()->remove(e);
    EXPECT_EQ(groups()->getEntities("g"), g); // the emptied list stays
    EXPECT_EQ(g->getSize(), 0);
}

TEST_F(TagsAndGroups, ImmediateRemovalKeepsTagAndGroupUntilSetAgain)
{
    Entity* e = world->createEntity();
    e->setTag("player");
    e->setGroup("zone_entities");
    // This skips the deletion queue, so the lookups still give the removed entity.
    world->getEntityManager()->remove(e);
    EXPECT_EQ(tags()->getEntity("player"), e);
    EXPECT_EQ(groups()->getGroupOf(e), "zone_entities");

    Entity* reused = world->createEntity();
    // The same object comes back, still standing in the old group until setGroup moves it.
    ASSERT_EQ(reused, e);
    reused->setGroup("level_zones");
    EXPECT_EQ(groups()->getEntities("zone_entities")->getSize(), 0);
}

} // namespace
