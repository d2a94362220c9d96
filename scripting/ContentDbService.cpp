/*
 * Forwards to one ContentDb, created in the constructor, and adds guards for empty paths and
 * missing parts. Callers register components files and template directories first; loadContent
 * then reads them in a fixed order, and the getters go from template to component to field.
 */
#include "scripting/ContentDbService.h"

#include "platform/Exception.h"

namespace vt {

ContentDbService::ContentDbService() : _db(ContentDb::Create()) {}

void ContentDbService::addComponentsFile(const std::string& path)
{
    if (!path.empty())
        _db->addComponentsFile(path);
}

void ContentDbService::addTemplateDirectory(const std::string& path)
{
    if (!path.empty())
        _db->addTemplateDirectory(path);
}

Ref<EntityTemplate> ContentDbService::getTemplate(const std::string& name) const
{
    return _db->getObjectTemplate(name);
}

Ref<ComponentTemplate>
ContentDbService::getTemplateComponent(const std::string& templateName,
                                       const std::string& componentName) const
{
    Ref<EntityTemplate> t = getTemplate(templateName);
    return t ? t->getComponentTemplate(componentName) : nullptr;
}

std::string ContentDbService::getTemplateComponentFieldValue(const std::string& templateName,
                                                             const std::string& componentName,
                                                             const std::string& fieldName) const
{
    Ref<ComponentTemplate> c = getTemplateComponent(templateName, componentName);
    return c ? c->getFieldValue(fieldName) : std::string();
}

void ContentDbService::loadContent()
{
    // Schemas load before templates so that the check below can throw before templates are read.
    // With no components file registered the check passes, even with zero components.
    _db->loadComponentsFiles();
    // The components file already said why it gave nothing.
    if (!_db->_componentFiles.empty() && _db->_countComponents() == 0)
        throw Exception("Refused the content data: no component schema");
    _db->loadTemplates();
    _db->buildTemplates();
}

} // namespace vt
