/*
 * Links tags and entities through two maps, one for each direction of lookup. registerTag writes
 * both, and unregister and remove start from the tag and from the entity respectively. The tag map
 * holds references, so a tagged entity stays alive while its tag does; the reverse map holds plain
 * pointers used only as keys.
 */
#include "entities/TagManager.h"

#include "entities/Entity.h"
#include "platform/System.h"

namespace vt {

Ref<TagManager> TagManager::Create(World* world)
{
    Ref<TagManager> manager(new TagManager());
    manager->_world = world;
    return manager;
}

std::string TagManager::getEntityTag(const Entity* entity) const
{
    auto it = _tagByEntity.find(entity);
    return it == _tagByEntity.end() ? std::string() : it->second;
}

Entity* TagManager::getTagEntity(const std::string& tag) const
{
    auto it = _entityByTag.find(tag);
    return it == _entityByTag.end() ? nullptr : it->second.get();
}

bool TagManager::isRegistered(const std::string& tag) const
{
    return _entityByTag.count(tag) != 0;
}

Entity* TagManager::getEntity(const std::string& tag) const
{
    return getTagEntity(tag);
}

void TagManager::registerTag(const std::string& tag, Entity* entity)
{
    _entityByTag[tag] = entity;
    _tagByEntity[entity] = tag;
}

void TagManager::unregister(const std::string& tag)
{
    auto it = _entityByTag.find(tag);
    if (it == _entityByTag.end())
        return;
    // Must come before the tag entry is erased, as that entry supplies the key.
    _tagByEntity.erase(it->second.get());
    _entityByTag.erase(it);
}

void TagManager::remove(Entity* entity)
{
    auto own = _tagByEntity.find(entity);
    // Copied out because erasing the entry below destroys the string it holds.
    std::string tag = own == _tagByEntity.end() ? std::string() : own->second;
    if (own != _tagByEntity.end())
        _tagByEntity.erase(own);
    auto it = _entityByTag.find(tag);
    // The tag may have passed to another entity: after A and then B register "boss", removing A
    // must leave "boss" pointing to B.
    if (it != _entityByTag.end() && it->second.get() == entity)
        _entityByTag.erase(it);
}

void TagManager::dumpTags() const
{
    debugOutput("TagManager.tags {");
    // The map is ordered, so the lines come out sorted by tag.
    for (const auto& [tag, entity] : _entityByTag)
        debugOutput("  " + tag + " => " + textOf(entity.get()));
    debugOutput("}");
}

} // namespace vt
