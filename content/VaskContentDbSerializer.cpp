#include "content/VaskContentDbSerializer.h"

#include "content/ClosestName.h"
#include "content/ContentDb.h"
#include "content/VaskFile.h"
#include "content/ZipHelper.h"
#include "framework/Problems.h"
#include "framework/VeltrumFramework.h"
#include "platform/Exception.h"
#include "platform/fs/FileSystem.h"
#include "platform/stream/Stream.h"
#include "platform/text/Text.h"

#include <algorithm>

namespace vt {

static bool isVaskFile(const std::string& fileName)
{
    return extractExtension(fileName) == "vask";
}

static void requireDatabase(const ContentDb* db)
{
    if (!db)
        throw Exception("Attempted to load an invalid database");
}

// --- Templates and entity instances -------------------------------------------

bool VaskContentDbSerializer::CanLoad(const std::string& fileName)
{
    return isVaskFile(fileName);
}

void VaskContentDbSerializer::applyComponentGroup(ComponentTemplate& component,
                                                  const VaskGroup& group)
{
    for (const auto& entry : group.m_Fields)
        component._setFieldValue(entry.first, group.getFieldString(entry.first));
    const ComponentSchema* schema = component.getSchema().get();
    for (const Ref<VaskGroup>& child : group.children()) {
        if (schema && schema->_hasInternal(child->getIdentifier()))
            component._setFieldValueObject(child->getIdentifier(), child);
    }
}

// "file F, line L" of a group, or "line L" in a document given as text or
// a stream.
static std::string placeOf(const std::string& sourceName, int line)
{
    std::string at = "line " + intToText(line);
    return sourceName.empty() ? at : "file " + sourceName + ", " + at;
}

// A document that ends inside a group loses that group whole, and with it
// every template or entity it holds: said once, where it is read.
static bool reportGivenUpGroup(const VaskFile& file, const std::string& sourceName)
{
    if (file.getGivenUpLine() == 0)
        return false;
    reportProblem("In " + placeOf(sourceName, file.getGivenUpLine()) +
                  ": the file ends inside this group (a \"}\" is missing), so nothing from "
                  "there on is read");
    return true;
}

// --- Names nothing reads ---------------------------------------------------------

// " (the closest is NAME)" when one of the known names is near enough.
static std::string closestOf(const std::string& name, const std::vector<std::string>& known)
{
    const std::string closest = closestName(name, known);
    return closest.empty() ? "" : " (the closest is " + closest + ")";
}

static void mentionOnce(ContentDb& db, const std::string& line)
{
    if (db.firstMention(line))
        reportProblem(line);
}

// A component group naming no schema: the reader skips it whole.
static void reportUnknownSchema(ContentDb& db, const VaskGroup& child, const std::string& who,
                                const std::string& sourceName)
{
    std::vector<std::string> schemas;
    for (const Ref<ComponentSchema>& schema : db.getComponentSchemaList())
        schemas.push_back(schema->getName());
    mentionOnce(db, "In " + placeOf(sourceName, child.getLine()) + ", " + who + ": the group [" +
                        child.getIdentifier() + "] names no component schema" +
                        closestOf(child.getIdentifier(), schemas) + ", so it is skipped");
}

// Fields and groups of a component group that its schema does not have:
// the factory fills a component from the schema's fields alone, by their
// names exactly as the components file writes them, so these are never
// read. A schema that declares no field (properties) takes any.
static void reportUnknownFields(ContentDb& db, const VaskGroup& child,
                                const ComponentSchema& schema, const std::string& who,
                                const std::string& sourceName)
{
    if (schema.countFields() == 0)
        return;
    std::vector<std::string> known = schema.getInternals();
    for (const Ref<ComponentField>& field : schema.getFields())
        known.push_back(field->getName());
    const auto isKnown = [&](const std::string& name) {
        return std::find(known.begin(), known.end(), name) != known.end();
    };
    const std::string where = "In " + placeOf(sourceName, child.getLine()) + ", " + who +
                              ": the component " + schema.getName() + " has no field ";
    for (const auto& entry : child.m_Fields)
        if (!isKnown(entry.first))
            mentionOnce(db, where + entry.first + closestOf(entry.first, known) +
                                ", so its value is not used");
    for (const Ref<VaskGroup>& inner : child.children())
        if (!schema._hasInternal(inner->getIdentifier()))
            mentionOnce(db, where + "[" + inner->getIdentifier() + "]" +
                                closestOf(inner->getIdentifier(), schema.getInternals()) +
                                ", so the group is not used");
}

// The schema a template's child group names, after saying what in it no
// one reads; Null (said too) when it names none.
static Ref<ComponentSchema> schemaOfGroup(ContentDb& db, const VaskGroup& child,
                                          const std::string& who, const std::string& sourceName)
{
    Ref<ComponentSchema> schema = db.getComponentSchema(child.getIdentifier());
    if (!schema)
        reportUnknownSchema(db, child, who, sourceName);
    else
        reportUnknownFields(db, child, *schema, who, sourceName);
    return schema;
}

// --- Building templates and instances ---------------------------------------------

// One template from its group; children naming no known schema are skipped.
static Ref<EntityTemplate> buildTemplate(ContentDb& db, const VaskGroup& group,
                                         const std::string& sourceName)
{
    Ref<EntityTemplate> t = EntityTemplate::Create(
        group.getIdentifier(), group.getFieldString("doc"), group.getFieldString("specializes"));
    t->setCategory(group.getFieldString("category_name"));
    t->setSource(sourceName, group.getLine());
    const std::string who = "the template '" + group.getIdentifier() + "'";
    for (const Ref<VaskGroup>& child : group.children()) {
        Ref<ComponentSchema> schema = schemaOfGroup(db, *child, who, sourceName);
        if (!schema)
            continue;
        Ref<ComponentTemplate> component = ComponentTemplate::Create(schema);
        VaskContentDbSerializer::applyComponentGroup(*component, *child);
        t->addComponentTemplate(component);
    }
    return t;
}

// The file or URL a document was read from, its password hidden; "" for a
// stream or a document given as text.
static std::string sourceNameOf(const Ref<Object>& source)
{
    if (!dynamic_cast<const StringObject*>(source.get()))
        return "";
    const std::string text = textOf(source);
    if (text.find('[') != std::string::npos || text.find('\n') != std::string::npos)
        return ""; // the document itself
    return ZipHelper::hidePassword(text);
}

// Any byte of a control character but white space: a picture or an archive
// renamed, or a file saved in a wide encoding. The reader would stop at the
// first zero byte and read the rest as nothing.
static bool isText(const std::string& bytes)
{
    for (unsigned char c : bytes)
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f')
            return false;
    return true;
}

// A template file skipped whole: said where it is read, and kept so that a
// template missing later can say where it should have come from.
static void skipTemplateFile(ContentDb& db, const std::string& name, const std::string& why)
{
    reportProblem("Reading the template file " + name + ": " + why + ", so it is skipped");
    db.noteSkippedFile(name, why);
}

// The document of a template source, or Null for a file skipped whole. A
// file that cannot be opened fails the load, as a source that yields
// nothing does; one that opens but holds no text is skipped.
static Ref<VaskFile> loadDocument(ContentDb& db, const Ref<Object>& source,
                                  const std::string& sourceName)
{
    const std::string text = textOf(source);
    if (!sourceName.empty() && dynamic_cast<const StringObject*>(source.get()) &&
        text.find("::") == std::string::npos) {
        const FileCheck check = probeFile(text);
        if (check.fault == FileFault::Empty) {
            skipTemplateFile(db, sourceName, check.why);
            return nullptr;
        }
        std::string bytes;
        if (check.fault != FileFault::None || !loadText(text, bytes)) {
            reportProblem("Reading the template file " + sourceName + ": " +
                          (check.why.empty() ? std::string("it cannot be opened") : check.why) +
                          ":");
            throw Exception("Couldn't load " + sourceName);
        }
        if (!isText(bytes)) {
            skipTemplateFile(db, sourceName, "it is not text (it holds control bytes)");
            return nullptr;
        }
        Ref<VaskFile> file(new VaskFile());
        file->loadFromString(bytes);
        return file;
    }
    Ref<VaskFile> file = VaskFile::Load(source);
    if (!file) {
        const std::string name = ZipHelper::hidePassword(text);
        reportProblem("Reading the template file " + name +
                      ": it cannot be opened (missing, or not a regular file)");
        throw Exception("Couldn't load " + name);
    }
    return file;
}

// A second definition of a name replaces the first wherever the name is
// looked up; the first is still built, for nothing.
static void reportRepeatedTemplate(const EntityTemplate& before, const VaskGroup& group,
                                   const std::string& sourceName)
{
    const std::string first = before.describeSource();
    reportProblem("In " + placeOf(sourceName, group.getLine()) + ", the template '" +
                  group.getIdentifier() + "' is defined again: the one defined before (" +
                  (first.empty() ? std::string("not read from a file") : first) +
                  ") gives way to this one wherever the name is used");
}

int VaskContentDbSerializer::Load(ContentDb* db, const Ref<Object>& source)
{
    requireDatabase(db);
    const std::string sourceName = sourceNameOf(source);
    Ref<VaskFile> file = loadDocument(*db, source, sourceName);
    if (!file)
        return 0;
    if (reportGivenUpGroup(*file, sourceName))
        db->noteGivenUpGroup(sourceName, file->getGivenUpLine());
    const std::vector<Ref<VaskGroup>> groups = file->getNodes("[t:template]");
    // A components file read among the templates holds schemas, not nothing.
    if (groups.empty() && !sourceName.empty() && file->getNodes("[t:component]").empty() &&
        file->getGivenUpLine() == 0)
        skipTemplateFile(*db, sourceName,
                         "it holds no template (no \"[t:template, n:NAME]\" group)");
    for (const Ref<VaskGroup>& group : groups) {
        // A nameless template would be taken for a root's own name by the
        // inheritance walk, and no one could name it anyway.
        if (group->getIdentifier().empty()) {
            reportProblem("In " + placeOf(sourceName, group->getLine()) +
                          ": a template without a name (no \"n:\" in its identifier) is skipped");
            continue;
        }
        if (Ref<EntityTemplate> before = db->getObjectTemplate(group->getIdentifier()))
            reportRepeatedTemplate(*before, *group, sourceName);
        db->registerGameObjectTemplate(buildTemplate(*db, *group, sourceName));
    }
    return 0;
}

// Why a template an entity names is not there: either no file held it, or
// the reader gave up the group that held it.
static std::string missingTemplateReason(const ContentDb& db)
{
    std::string reason = "no template file read defines it";
    for (const auto& [file, line] : db.getGivenUpGroups())
        reason += "; " + (file.empty() ? std::string("a template file") : file) +
                  " ends inside the group begun at line " + intToText(line) +
                  ", which was not read";
    for (const auto& [file, why] : db.getSkippedFiles())
        reason += "; the template file " + file + " was skipped (" + why + ")";
    return reason;
}

// An instance: a clone of its template under the group's name, with the
// group's component values laid over it. A component the template lacks
// is added holding only the values given.
static Ref<EntityTemplate> buildInstance(ContentDb& db, const VaskGroup& group,
                                         const std::string& sourceName)
{
    std::string parentName = group.getFieldString("specializes");
    const std::string where = "In " + placeOf(sourceName, group.getLine()) + ", the entity '" +
                              group.getIdentifier() + "'";
    if (parentName.empty()) {
        reportProblem(where + " names no template (\"specializes\" is missing or empty):");
        throw Exception("Cannot create an entity without a valid parent type");
    }
    Ref<EntityTemplate> parent = db.getObjectTemplate(parentName);
    if (!parent) {
        reportProblem(where + " specializes the template '" + parentName + "', but " +
                      missingTemplateReason(db) + ":");
        throw Exception("Could not spawn entity from undefined template: " + parentName);
    }
    return VaskContentDbSerializer::layInstance(db, *parent, group, sourceName, true);
}

Ref<EntityTemplate> VaskContentDbSerializer::layInstance(ContentDb& db,
                                                         const EntityTemplate& parent,
                                                         const VaskGroup& group,
                                                         const std::string& sourceName,
                                                         bool sayUnknownNames)
{
    Ref<EntityTemplate> instance = parent.clone();
    instance->_name = group.getIdentifier();
    instance->_inherits = group.getFieldString("specializes");
    instance->setSource(sourceName, group.getLine());
    const std::string who = "the entity '" + group.getIdentifier() + "'";
    for (const Ref<VaskGroup>& child : group.children()) {
        Ref<ComponentSchema> schema = sayUnknownNames
                                          ? schemaOfGroup(db, *child, who, sourceName)
                                          : db.getComponentSchema(child->getIdentifier());
        if (!schema)
            continue;
        Ref<ComponentTemplate> component = instance->getComponentTemplate(child->getIdentifier());
        if (!component) {
            component = ComponentTemplate::Create(schema);
            instance->addComponentTemplate(component);
        }
        applyComponentGroup(*component, *child);
    }
    return instance;
}

std::vector<Ref<EntityTemplate>> VaskContentDbSerializer::loadEntities(ContentDb* db,
                                                                       const Ref<Object>& source)
{
    requireDatabase(db);
    std::vector<Ref<EntityTemplate>> instances;
    Ref<VaskFile> file = VaskFile::Load(source);
    if (!file)
        return instances;
    const std::string sourceName = sourceNameOf(source);
    reportGivenUpGroup(*file, sourceName);
    // The gameplay screen stops for a start zone's file cut short; it asks
    // here rather than reading the file again.
    if (!sourceName.empty())
        db->noteEntitiesFileRead(sourceName, *file);
    for (const Ref<VaskGroup>& group : file->getNodes("[t:entity]"))
        instances.push_back(buildInstance(*db, *group, sourceName));
    return instances;
}

void VaskContentDbSerializer::Save(ContentDb*, const std::string&)
{
    throw Exception("Not yet implemented!");
}

// --- Components files ----------------------------------------------------------

bool VaskComponentSchemaSerializer::canLoad(const std::string& fileName)
{
    return isVaskFile(fileName);
}

// The elements of an array field, or nothing for a plain one.
static std::vector<std::string> arrayTexts(const VaskGroup& group, const std::string& name)
{
    std::vector<std::string> texts;
    if (!group.FieldIsArray(name))
        return texts;
    if (auto* list = dynamic_cast<VaskList*>(group.getField(name, -1).get())) {
        for (size_t i = 0; i < list->size(); ++i)
            texts.push_back(list->textAt(i));
    }
    return texts;
}

static Ref<ComponentSchema> buildSchema(const VaskGroup& group)
{
    ScopedDebugTimer timer("VaskFile.getNodes");
    Ref<ComponentSchema> schema =
        ComponentSchema::Create(group.getIdentifier(), group.getFieldString("doc"));
    for (const std::string& name : arrayTexts(group, "requires"))
        schema->_addRequirement(name);
    for (const std::string& name : arrayTexts(group, "internal"))
        schema->_addInternal(name);
    for (const Ref<VaskGroup>& child : group.children()) {
        Ref<ComponentField> field(new ComponentField());
        field->setName(child->getIdentifier())
            ->setDataType(child->getFieldString("type"))
            ->setDefaultValue(child->getFieldString("default"))
            ->setDescription(child->getFieldString("doc"));
        schema->addField(field);
    }
    return schema;
}

std::optional<std::vector<Ref<ComponentSchema>>>
VaskComponentSchemaSerializer::loadComponentSchema(const std::string& fileName)
{
    if (fileName.find("::") == std::string::npos && fileType(fileName) != FileType::File)
        return std::nullopt;
    Ref<VaskFile> file;
    {
        ScopedDebugTimer timer("VaskFile.Load(fileName)");
        // Opened here, not by name: a name that opens nothing would be read
        // as a document itself.
        if (Ref<Stream> stream = readStream(fileName))
            file = VaskFile::Load(Ref<Object>(stream));
    }
    const std::string name = ZipHelper::hidePassword(fileName);
    std::vector<Ref<ComponentSchema>> schemas;
    if (file) {
        reportGivenUpGroup(*file, name);
        for (const Ref<VaskGroup>& group : file->getNodes("[t:component]"))
            schemas.push_back(buildSchema(*group));
    }
    const std::string why = whyUnreadable(fileName);
    if (!file || !why.empty())
        reportProblem("Reading the components file " + name + ": " +
                      (why.empty() ? std::string("it cannot be opened") : why) +
                      ", so no template gets any component");
    else if (schemas.empty())
        reportProblem("Reading the components file " + name +
                      ": it holds no component schema (no \"[t:component, n:NAME]\" group), "
                      "so no template gets any component");
    return schemas;
}

} // namespace vt
