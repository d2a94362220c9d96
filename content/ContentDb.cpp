#include "content/ContentDb.h"

#include "content/ContentDbLoader.h"
#include "content/ZipHelper.h"
#include "framework/File_Util.h"
#include "framework/Problems.h"
#include "framework/VeltrumFramework.h"
#include "platform/BackgroundThread.h"
#include "platform/Exception.h"
#include "platform/System.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/Text.h"
#include "platform/zip/ZipArchive.h"

#include <algorithm>
#include <set>

namespace vt {

Ref<ContentDb> ContentDb::Create()
{
    return Ref<ContentDb>(new ContentDb());
}

// --- Registration and lookups ------------------------------------------------------

ContentDb* ContentDb::addTemplateDirectory(const std::string& path)
{
    _templateDirectories.push_back(path);
    return this;
}

ContentDb* ContentDb::addTemplateArchive(const std::string& path)
{
    _templateDirectories.push_back(path);
    return this;
}

std::string ContentDb::getTemplateString(const std::string& path) const
{
    size_t dot = path.find('.');
    std::string name = path.substr(0, dot);
    Ref<EntityTemplate> t = getObjectTemplate(name);
    if (!t)
        throw Exception("Could not find ObjectTemplate: " + name);
    return t->getTemplateString(dot == std::string::npos ? std::string() : path.substr(dot + 1));
}

Ref<ComponentSchema> ContentDb::getComponentSchema(const std::string& name) const
{
    auto it = _componentSchemas.find(toLower(name));
    return it == _componentSchemas.end() ? nullptr : it->second;
}

Ref<EntityTemplate> ContentDb::getObjectTemplate(const std::string& name) const
{
    if (name.empty())
        return nullptr;
    auto it = _objectTemplates.find(toLower(name));
    return it == _objectTemplates.end() ? nullptr : it->second;
}

std::vector<std::string> ContentDb::getObjectTemplateList() const
{
    std::vector<std::string> names;
    for (const Ref<EntityTemplate>& t : _objectTemplateList)
        names.push_back(t->getName());
    return names;
}

std::vector<Ref<EntityTemplate>> ContentDb::getTemplatesWithComponent(const std::string& name) const
{
    std::vector<Ref<EntityTemplate>> found;
    for (const Ref<EntityTemplate>& t : _objectTemplateList) {
        if (t->hasComponentTemplate(name))
            found.push_back(t);
    }
    return found;
}

int ContentDb::registerGameObjectTemplate(const Ref<EntityTemplate>& t)
{
    if (!t)
        return 0;
    _objectTemplates[t->getIdentifier()] = t;
    _objectTemplateList.push_back(t);
    return 1;
}

int ContentDb::registerComponentSchema(const Ref<ComponentSchema>& schema)
{
    if (!schema)
        return 0;
    _addComponentSchema(schema);
    return 1;
}

int ContentDb::registerComponentTemplate(const Ref<ComponentTemplate>&)
{
    throw Exception("Whoops!");
}

void ContentDb::_addComponentSchema(const Ref<ComponentSchema>& schema)
{
    _componentSchemas[toLower(schema->getName())] = schema;
    _componentSchemaList.push_back(schema);
}

// --- Inheritance -----------------------------------------------------------------

void ContentDb::buildTemplates()
{
    checkInheritanceLoops();
    buildChildTemplates("");
}

namespace {

/// "file F, line L" of a template, or what stands in for it.
std::string whereIs(const EntityTemplate& t)
{
    const std::string source = t.describeSource();
    return source.empty() ? "a template not read from a file" : source;
}

/// The line written before a loop in the parent chain fails the build.
void reportLoop(const EntityTemplate& t)
{
    reportProblem("In " + whereIs(t) + ", the template '" + t.getName() + "' specializes '" +
                  t.getParentTemplate() + "', and that chain of parents leads back to itself:");
}

} // namespace

// A chain a -> b -> a is never reached from a root, so the walk would
// leave it unbuilt without a word; it is data that cannot be right.
void ContentDb::checkInheritanceLoops() const
{
    for (const Ref<EntityTemplate>& t : _objectTemplateList) {
        std::set<std::string> seen{t->getIdentifier()};
        const EntityTemplate* at = t.get();
        while (!at->getParentTemplate().empty()) {
            std::string parent = toLower(at->getParentTemplate());
            if (!seen.insert(parent).second) {
                reportLoop(*at);
                throw Exception("Template '" + at->getParentTemplate() + "' inherits from itself");
            }
            at = getObjectTemplate(parent).get();
            if (!at)
                break;
        }
    }
}

void ContentDb::buildChildTemplates(const std::string& parentName)
{
    std::vector<std::string> chain;
    buildChildren(parentName, chain);
}

// `chain` holds the names being built above the current level: meeting one
// again means two templates share a name and one specializes it, which would
// otherwise go on without end. Inheritance chains in outside content can be
// deeper than the C++ stack, so the levels are kept on a stack of their own.
void ContentDb::buildChildren(const std::string& rootName, std::vector<std::string>& chain)
{
    struct Level
    {
        std::string name;
        bool inChain;
        Ref<EntityTemplate> parent;
        size_t next; // the list position to look at next
    };
    std::vector<Level> levels;
    auto enter = [&](const std::string& name, const EntityTemplate* t) {
        std::string key = toLower(name);
        if (!key.empty()) {
            if (std::find(chain.begin(), chain.end(), key) != chain.end()) {
                if (t)
                    reportLoop(*t);
                throw Exception("Template '" + name + "' inherits from itself");
            }
            chain.push_back(key);
        }
        levels.push_back({name, !key.empty(), getObjectTemplate(name), 0});
    };
    enter(rootName, nullptr);
    while (!levels.empty()) {
        Level& level = levels.back();
        // Indexed: the list does not change during the walk.
        Ref<EntityTemplate> child;
        while (!child && level.next < _objectTemplateList.size()) {
            Ref<EntityTemplate> t = _objectTemplateList[level.next++];
            if (t->inherits(level.name))
                child = std::move(t);
        }
        if (!child) {
            if (level.inChain)
                chain.pop_back();
            levels.pop_back();
            continue;
        }
        if (level.parent)
            buildTemplateFromParent(child.get(), level.parent.get());
        else
            buildTemplateFromSchema(child.get());
        // A template named "" has no children: those inheriting "" are the
        // roots, and going down into them again would never end.
        if (!child->getIdentifier().empty())
            enter(child->getName(), child.get());
    }
}

void ContentDb::LEGACY_buildChildTemplates(const std::string& parentName)
{
    Ref<EntityTemplate> parent = getObjectTemplate(parentName);
    std::vector<Ref<EntityTemplate>> pending = _objectTemplateList;
    while (true) {
        auto it = std::find_if(pending.begin(), pending.end(), [&](const Ref<EntityTemplate>& t) {
            return t->inherits(parentName);
        });
        if (it == pending.end())
            break;
        Ref<EntityTemplate> t = *it;
        pending.erase(it);
        if (parent)
            buildTemplateFromParent(t.get(), parent.get());
        else
            buildTemplateFromSchema(t.get());
        buildChildTemplates(t->getName());
    }
}

void ContentDb::buildTemplateFromSchema(EntityTemplate* t)
{
    for (const Ref<ComponentTemplate>& component : t->getComponentTemplates())
        component->CopyFromSchema(component->getSchema().get());
}

void ContentDb::buildTemplateFromParent(EntityTemplate* t, const EntityTemplate* parent)
{
    if (t->getCategory().empty() && !parent->getCategory().empty())
        t->setCategory(parent->getCategory());
    // The parent's list is copied: appending to t must not disturb it when
    // both are the same template.
    std::vector<Ref<ComponentTemplate>> inherited = parent->getComponentTemplates();
    for (const Ref<ComponentTemplate>& component : inherited) {
        Ref<ComponentTemplate> own = t->getComponentTemplate(component->getSchemaIdentifier());
        if (own)
            own->CopyFromTemplate(component.get());
        else
            t->addComponentTemplate(component->Copy());
    }
}

// --- Loading ---------------------------------------------------------------------

void ContentDb::addComponentsFile(const std::string& path)
{
    // Without its schemas no template has a component: the game could not
    // be played, so a file that cannot be read stops it here.
    if (path.find("::") == std::string::npos) {
        const std::string why = whyUnreadable(path);
        if (!why.empty()) {
            reportProblem("Reading the content database: the components file " + path +
                          " (looked for from " + currentDirectory() + "): " + why + ":");
            throw Exception("Attempted to add invalid file '" + path + "'");
        }
    }
    _componentFiles.push_back(path);
}

void ContentDb::loadComponentsFiles()
{
    for (const std::string& path : _componentFiles) {
        std::optional<std::vector<Ref<ComponentSchema>>> schemas;
        {
            ScopedDebugTimer timer("loadComponentSchema");
            schemas = ContentDbLoader::loadComponentSchema(path);
        }
        if (!schemas) {
            reportProblem("Reading the components file " + ZipHelper::hidePassword(path) +
                          ": no components reader takes it (missing, not a regular file, or an "
                          "extension other than vask):");
            throw Exception("Could not find ComponentSerializer from '" +
                            ZipHelper::hidePassword(path) + "'");
        }
        ScopedDebugTimer timer("_addComponentSchema");
        for (const Ref<ComponentSchema>& schema : *schemas)
            _addComponentSchema(schema);
    }
}

void ContentDb::loadTemplates()
{
    for (std::string path : _templateDirectories) {
        // Relative paths are taken under the current directory; an absolute
        // one is used as it is.
        if (path.find("::") == std::string::npos) {
            if (!startsWith(path, "/"))
                path = File_Util::PathCombine(currentDirectory(), path);
            if (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
                path.pop_back();
        }
        debugOutput("Loading template: " + ZipHelper::hidePassword(path));
        FileType type = fileType(path);
        if (type == FileType::Directory)
            _loadTemplatesFromDirectory(path);
        else if (type == FileType::File)
            _loadTemplateFromFile(path);
        else
            _loadTemplateFromArchive(path);
    }
}

void ContentDb::_loadTemplatesFromDirectory(const std::string& directory)
{
    for (const std::string& name : listDirectory(directory)) {
        BackgroundThread::stopPoint(); // the game may be ending under the loader
        std::string path = File_Util::PathCombine(directory, name);
        FileType type = fileType(path);
        if (type == FileType::Directory)
            _loadTemplatesFromDirectory(path);
        else if (type == FileType::File)
            ContentDbLoader::LoadTemplateFromFile(this, path);
        else if (endsWith(name, ".vask"))
            reportProblem("Reading templates from " + directory + ": " + name +
                          " is not a regular file (a device, a pipe or a broken link), so it is "
                          "not read");
    }
}

void ContentDb::_loadTemplateFromFile(const std::string& path)
{
    // Every ZIP archive opens with "PK"; a file too short to hold the
    // signature is text.
    bool isArchive = false;
    if (Ref<Stream> in = readStream(path)) {
        if (in->size() >= 2) {
            uint8_t first = in->readByte();
            uint8_t second = in->readByte();
            isArchive = first == 'P' && second == 'K';
        }
        in->close();
    }
    if (isArchive)
        _loadTemplateFromArchive(path);
    else
        ContentDbLoader::_LoadTemplate(this, path, nullptr);
}

void ContentDb::_loadTemplateFromArchive(const std::string& path)
{
    std::string archivePath = path;
    std::string prefix;
    if (startsWith(path, "zip::")) {
        // A password in the URL is not used for templates.
        archivePath = ZipHelper::_getZipName(path.substr(5));
        prefix = ZipHelper::_getFileName(path.substr(5));
    }
    // Only a regular file is opened as an archive: a FIFO would wait for a
    // writer for ever, and a device never ends.
    Ref<ZipArchive> archive =
        fileType(archivePath) == FileType::File ? ZipArchive::open(archivePath) : nullptr;
    if (!archive)
        reportProblem("Reading templates from " + ZipHelper::hidePassword(path) +
                      ": it is neither a directory nor a template file, and no ZIP archive with "
                      "entries opens at " +
                      archivePath + ", so no template is read from it");
    if (!archive || archive->entries().empty()) {
        debugOutput("No files in archive");
        return;
    }
    bool filtered = !prefix.empty() && prefix != "/";
    // A copy: loading must not depend on the archive's own list staying put.
    std::vector<std::string> entries = archive->entries();
    for (const std::string& name : entries) {
        if (name == "." || name == "..")
            continue;
        if (filtered && !startsWith(name, prefix))
            continue;
        if (endsWith(name, "/"))
            continue;
        debugOutput(" :: " + name);
        ContentDbLoader::LoadTemplateFromArchive(this, archive.get(), name);
    }
    archive->close();
}

void ContentDb::noteGivenUpGroup(const std::string& file, int line)
{
    _givenUpGroups.emplace_back(file, line);
}

void ContentDb::noteSkippedFile(const std::string& file, const std::string& why)
{
    _skippedFiles.emplace_back(file, why);
}

bool ContentDb::firstMention(const std::string& line)
{
    return _mentioned.insert(line).second;
}

void ContentDb::_dumpAll(int) const
{
    for (const auto& entry : _objectTemplates)
        entry.second->_dump(entry.second->getName() + "_dump.txt");
}

} // namespace vt
