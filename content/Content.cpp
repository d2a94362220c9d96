/*
 * Registers the content classes by name, with the fields and methods listed for them, and then
 * installs the ZIP stream factory. The framework's own types are registered first, so they are
 * already in place when the content classes follow.
 */
#include "content/Content.h"

#include "content/VaskFile.h"
#include "content/ZipFileStreamFactory.h"
#include "content/ZipHelper.h"
#include "framework/Framework.h"
#include "framework/FrameworkUtil.h"
#include "platform/reflect/Registry.h"

namespace vt {

void registerContentTypes()
{
    registerFrameworkTypes();
    registerFrameworkUtilTypes();

    registerClass<VaskList>("VaskList");
    // The text is the name a member is registered under and the pointer is the C++ member itself,
    // so renaming the member in C++ does not change the registered name.
    registerClass<VaskField>("VaskField")
        .field("Name", &VaskField::Name)
        .field("Value", &VaskField::Value)
        .field("m_ArrayValues", &VaskField::m_ArrayValues)
        .field("isArray", &VaskField::isArray);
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
    registerClass<VaskFile>("VaskFile")
        .field("_pos", &VaskFile::_pos)
        .field("_buffer", &VaskFile::_buffer)
        .method("QueryBool", &VaskFile::QueryBool)
        .method("QueryInt", &VaskFile::QueryInt)
        .method("QueryFloat", &VaskFile::QueryFloat)
        .method("queryString", &VaskFile::queryString)
        .method("query", &VaskFile::query)
        .method("resetCache", &VaskFile::resetCache);
    registerClass<ZipHelper>("ZipHelper");
    registerClass<ZipFileStreamFactory>("ZipFileStreamFactory");
    // This step goes beyond registration: a start-up that leaves out this function also leaves out
    // the install made here.
    ZipFileStreamFactory::install();
}

} // namespace vt
