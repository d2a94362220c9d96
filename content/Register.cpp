/*
 * Enters the content library's classes in the reflection registry, tying chosen fields and methods
 * to a text name through member pointers. The libraries it builds on go first, then the document
 * types, the schema and template types, the database, and last the readers, the factory and the
 * archive support. It has to run before content is loaded, because readers are found among the
 * registered classes and "zip::" names open only after the final step.
 */
#include "content/Register.h"

#include "content/ComponentSchema.h"
#include "content/ComponentTemplate.h"
#include "content/ContentDb.h"
#include "content/ContentDbLoader.h"
#include "content/EntityFactory.h"
#include "content/EntityTemplate.h"
#include "content/VaskContentDbSerializer.h"
#include "content/VaskFile.h"
#include "content/ZipFileStreamFactory.h"
#include "content/ZipHelper.h"
#include "entities/Register.h"
#include "framework/Register.h"
#include "platform/reflect/Registry.h"

namespace vt {

void registerContentTypes()
{
    // The entity factory finds component classes among the registered subclasses of
    // EntityComponent and builds its map once, on first need. A component class registered after
    // that would not be found, so these go in before anything can spawn.
    registerEntityTypes();
    registerFrameworkUtilTypes();

    registerClass<VaskList>("VaskList");
    // The strings are not checked against the members beside them. Renaming a C++ member stops the
    // build here, but a mistyped string compiles and only changes the name the field is looked up
    // by.
    registerClass<VaskField>("VaskField")
        .field("Name", &VaskField::Name)
        .field("Value", &VaskField::Value)
        .field("m_ArrayValues", &VaskField::m_ArrayValues)
        .field("isArray", &VaskField::isArray);
    // This is a free function, so the members it points to must be accessible from outside their
    // class; making m_IsArray private would stop the build unless this function became a friend.
    registerClass<VaskGroup>("VaskGroup")
        .field("m_IsArray", &VaskGroup::m_IsArray)
        .field("Identifier", &VaskGroup::Identifier)
        .field("m_NumberOfFields", &VaskGroup::m_NumberOfFields)
        .method("queryString", &VaskGroup::queryString)
        .method("getIdentifier", &VaskGroup::getIdentifier)
        .method("GetMeta", &VaskGroup::GetMeta)
        .method("getFieldString", &VaskGroup::getFieldString)
        .method("CountFields", &VaskGroup::CountFields)
        .method("CountChildren", &VaskGroup::CountChildren);
    registerClass<VaskFile_Util>("VaskFile_Util");
    // Method addresses are passed without a cast, which works while each name has a single
    // overload; a second query() would make &VaskFile::query ambiguous.
    registerClass<VaskFile>("VaskFile")
        .field("_pos", &VaskFile::_pos)
        .field("_buffer", &VaskFile::_buffer)
        .method("QueryBool", &VaskFile::QueryBool)
        .method("QueryInt", &VaskFile::QueryInt)
        .method("QueryFloat", &VaskFile::QueryFloat)
        .method("queryString", &VaskFile::queryString)
        .method("query", &VaskFile::query)
        .method("resetCache", &VaskFile::resetCache);
    registerClass<ComponentField>("ComponentField")
        .field("_name", &ComponentField::_name)
        .field("_description", &ComponentField::_description)
        .field("_defaultValue", &ComponentField::_defaultValue)
        .field("_protectionLevel", &ComponentField::_protectionLevel)
        .field("_dataType", &ComponentField::_dataType)
        .method("getType", &ComponentField::getType)
        .method("getName", &ComponentField::getName)
        .method("getDescription", &ComponentField::getDescription)
        .method("getDefaultValue", &ComponentField::getDefaultValue);
    registerClass<ComponentSchema>("ComponentSchema")
        .field("_name", &ComponentSchema::_name)
        .field("_description", &ComponentSchema::_description)
        .field("_sourceFile", &ComponentSchema::_sourceFile)
        .field("_isInternal", &ComponentSchema::_isInternal)
        .method("hasProperty", &ComponentSchema::hasProperty)
        .method("hasRequirement", &ComponentSchema::hasRequirement)
        .method("getName", &ComponentSchema::getName)
        .method("getDescription", &ComponentSchema::getDescription)
        .method("countFields", &ComponentSchema::countFields)
        .method("getField", &ComponentSchema::getField)
        .method("getFieldType", &ComponentSchema::getFieldType);
    registerClass<ComponentTemplate>("ComponentTemplate")
        .field("_fieldCount", &ComponentTemplate::_fieldCount)
        .field("_schema", &ComponentTemplate::_schema)
        .method("getSchemaName", &ComponentTemplate::getSchemaName)
        .method("getSchemaIdentifier", &ComponentTemplate::getSchemaIdentifier)
        .method("getRawField", &ComponentTemplate::getRawField)
        .method("getFieldValue", &ComponentTemplate::getFieldValue)
        .method("isFieldSet", &ComponentTemplate::isFieldSet)
        .method("countFields", &ComponentTemplate::countFields);
    // The methods registered here are all const. Those that change a template, such as
    // addComponentTemplate, are left out, and so are the component map and list, so code working
    // by name gets at a component through getComponentTemplate.
    registerClass<EntityTemplate>("EntityTemplate")
        .field("_name", &EntityTemplate::_name)
        .field("_description", &EntityTemplate::_description)
        .field("_inherits", &EntityTemplate::_inherits)
        .field("_category", &EntityTemplate::_category)
        .method("getName", &EntityTemplate::getName)
        .method("getIdentifier", &EntityTemplate::getIdentifier)
        .method("getDescription", &EntityTemplate::getDescription)
        .method("getParentTemplate", &EntityTemplate::getParentTemplate)
        .method("getCategory", &EntityTemplate::getCategory)
        .method("inherits", &EntityTemplate::inherits)
        .method("hasComponentTemplate", &EntityTemplate::hasComponentTemplate)
        .method("countComponents", &EntityTemplate::countComponents)
        .method("getComponentTemplate", &EntityTemplate::getComponentTemplate)
        .method("getTemplateString", &EntityTemplate::getTemplateString);
    // Only methods are listed, so this entry gives no access by name to the database's own fields.
    registerClass<ContentDb>("ContentDb")
        .method("getTemplateString", &ContentDb::getTemplateString)
        .method("countObjectTemplates", &ContentDb::countObjectTemplates)
        .method("getComponentSchema", &ContentDb::getComponentSchema)
        .method("getObjectTemplate", &ContentDb::getObjectTemplate)
        .method("buildTemplates", &ContentDb::buildTemplates)
        .method("addComponentsFile", &ContentDb::addComponentsFile)
        .method("loadTemplates", &ContentDb::loadTemplates)
        .method("loadComponentsFiles", &ContentDb::loadComponentsFiles);
    // Readers are found among these bases' direct subclasses, in this order.
    registerClass<ContentDbSerializer>("ContentDbSerializer");
    registerClass<ComponentSchemaSerializer>("ComponentSchemaSerializer");
    // This reader accepts files with the extension "vask". Its place in the search follows from
    // the place of this line, so a reader registered above it comes up earlier.
    registerClass<VaskContentDbSerializer>("VaskContentDbSerializer");
    registerClass<VaskComponentSchemaSerializer>("VaskComponentSchemaSerializer");
    registerClass<ContentDbLoader>("ContentDbLoader");
    registerClass<EntityFactory>("EntityFactory");
    registerClass<ZipHelper>("ZipHelper");
    registerClass<ZipFileStreamFactory>("ZipFileStreamFactory");
    // Callers may run the whole function again, so this step, like each registration above, has to
    // tolerate being repeated.
    ZipFileStreamFactory::install();
}

} // namespace vt
