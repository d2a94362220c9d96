#include "content/ContentDb.h"

#include "content/ContentDbLoader.h"
#include "content/VaskFile.h"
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
#include <filesystem>
#include <set>
#include <unordered_map>
#include <unordered_set>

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
    checkInheritance();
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

/// How far down its chain of parents a template stands (a root is 1), and
/// the root the chain begins at.
struct Depth
{
    int depth;
    const EntityTemplate* root;
};

void reportTooDeep(const EntityTemplate& t, const Depth& d)
{
    reportProblem("In " + whereIs(t) + ", the template '" + t.getName() + "' stands " +
                  intToText(d.depth) + " templates down its chain of parents (from the root '" +
                  d.root->getName() + "', " + whereIs(*d.root) + "), more than the " +
                  intToText(ContentDb::kMaxInheritanceDepth) + " a chain may hold:");
}

} // namespace

// A chain a -> b -> a is never reached from a root, so the walk would
// leave it unbuilt without a word; it is data that cannot be right. So is
// a chain deeper than any data means to be (a generator gone wrong). Each
// template's depth is worked out once, so the check is linear in the
// number of templates however long their chains.
void ContentDb::checkInheritance() const
{
    std::unordered_map<std::string, Depth> known; // by name, the map's templates
    std::vector<const EntityTemplate*> walk;
    std::unordered_set<std::string> walking;
    for (const Ref<EntityTemplate>& t : _objectTemplateList) {
        walk.assign(1, t.get());
        walking = {t->getIdentifier()};
        Depth base{0, nullptr};
        for (const EntityTemplate* at = t.get();;) {
            const std::string parent = toLower(at->getParentTemplate());
            if (parent.empty())
                break;
            if (walking.count(parent)) {
                reportLoop(*at);
                throw Exception("Template '" + at->getParentTemplate() + "' inherits from itself");
            }
            if (auto it = known.find(parent); it != known.end()) {
                base = it->second;
                break;
            }
            at = getObjectTemplate(parent).get();
            if (!at)
                break; // never built: its chain reaches no root
            walk.push_back(at);
            walking.insert(parent);
        }
        Depth d = base;
        for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
            d = {d.depth + 1, d.root ? d.root : *it};
            if (getObjectTemplate((*it)->getIdentifier()).get() == *it)
                known.emplace((*it)->getIdentifier(), d);
        }
        if (d.depth > kMaxInheritanceDepth) {
            reportTooDeep(*t, d);
            throw Exception("Template '" + t->getName() + "' inherits through more than " +
                            intToText(kMaxInheritanceDepth) + " templates");
        }
    }
}

void ContentDb::buildChildTemplates(const std::string& parentName)
{
    std::unordered_map<std::string, std::vector<EntityTemplate*>> children;
    for (const Ref<EntityTemplate>& t : _objectTemplateList)
        children[toLower(t->getParentTemplate())].push_back(t.get());
    std::unordered_set<std::string> chain;
    buildChildren(parentName, children, chain);
}

// `chain` holds the names being built above the current level: meeting one
// again means two templates share a name and one specializes it, which would
// otherwise go on without end. Inheritance chains in outside content can be
// deeper than the C++ stack, so the levels are kept on a stack of their own;
// each level takes its children from the index, in registration order.
void ContentDb::buildChildren(
    const std::string& rootName,
    const std::unordered_map<std::string, std::vector<EntityTemplate*>>& children,
    std::unordered_set<std::string>& chain)
{
    const std::vector<EntityTemplate*> kNone; // not static: the loader runs this, up to exit
    struct Level
    {
        std::string key; // "" when not in the chain
        Ref<EntityTemplate> parent;
        const std::vector<EntityTemplate*>* children;
        size_t next; // the child to build next
    };
    std::vector<Level> levels;
    auto enter = [&](const std::string& name, const EntityTemplate* t) {
        std::string key = toLower(name);
        if (!key.empty() && !chain.insert(key).second) {
            if (t)
                reportLoop(*t);
            throw Exception("Template '" + name + "' inherits from itself");
        }
        auto kids = children.find(key);
        levels.push_back(
            {key, getObjectTemplate(name), kids == children.end() ? &kNone : &kids->second, 0});
    };
    enter(rootName, nullptr);
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.children->size()) {
            if (!level.key.empty())
                chain.erase(level.key);
            levels.pop_back();
            continue;
        }
        EntityTemplate* child = (*level.children)[level.next++];
        if (level.parent)
            buildTemplateFromParent(child, level.parent.get());
        else
            buildTemplateFromSchema(child);
        // A template named "" has no children: those inheriting "" are the
        // roots, and going down into them again would never end.
        if (!child->getIdentifier().empty())
            enter(child->getName(), child);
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

namespace {

/// The folder's path with every link resolved; "" when it cannot be.
std::string realFolder(const std::string& path)
{
    std::error_code error;
    std::filesystem::path real = std::filesystem::canonical(path, error);
    return error ? std::string() : real.string();
}

bool isLink(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
}

/// `folder` is `real` or holds it.
bool holds(const std::string& folder, const std::string& real)
{
    return real == folder ||
           (startsWith(real, folder) && (folder.back() == '/' || real[folder.size()] == '/'));
}

} // namespace

// What one reading of a template folder has met, by the folders' real
// paths, so that no folder is read twice however links lead there.
struct ContentDb::TemplateWalk
{
    /// The folders being read, outermost first.
    std::vector<std::string> inside;
    /// Every folder begun, and the path it is read under.
    std::unordered_map<std::string, std::string> read;
    /// The folders whose own subfolders the walk reads where they stand:
    /// the one asked for, and each a link led out to. Real path, then the
    /// path it is read under.
    std::vector<std::pair<std::string, std::string>> roots;
};

void ContentDb::_loadTemplatesFromDirectory(const std::string& directory)
{
    TemplateWalk walk;
    walk.roots.emplace_back(realFolder(directory), directory);
    walkTemplateDirectory(directory, walk);
}

// Why the walk does not go into the folder at `path`, whose real path is
// `real`; "" when it does. A link back into a folder being
// read, or to one holding it ("." and ".."), would read the same files
// again and again until the system refused the path; a link to a folder
// read anyway (a sibling, or one already reached through another link)
// would read it twice, and folders that all link to each other once for
// every path through them.
std::string ContentDb::whyNotWalked(const std::string& path, const std::string& real,
                                    const TemplateWalk& walk)
{
    if (real.empty())
        return "";
    if (std::any_of(walk.inside.begin(), walk.inside.end(), [&](const std::string& folder) {
            return !folder.empty() && holds(real, folder);
        }))
        return "a folder this reading is already inside";
    if (auto it = walk.read.find(real); it != walk.read.end())
        return "a folder this reading reads once, as " + it->second;
    if (!isLink(path))
        return "";
    for (const auto& [root, as] : walk.roots)
        if (!root.empty() && holds(root, real))
            return "a folder this reading reads once, as " +
                   (real == root ? as
                                 : File_Util::PathCombine(
                                       as, real.substr(root.size() + (root.back() != '/'))));
    return "";
}

void ContentDb::walkTemplateDirectory(const std::string& directory, TemplateWalk& walk)
{
    const std::string here = realFolder(directory);
    walk.inside.push_back(here);
    if (!here.empty())
        walk.read.emplace(here, directory);
    for (const std::string& name : listDirectory(directory)) {
        BackgroundThread::stopPoint(); // the game may be ending under the loader
        std::string path = File_Util::PathCombine(directory, name);
        FileType type = fileType(path);
        if (type == FileType::Directory) {
            const std::string real = realFolder(path);
            const std::string why = whyNotWalked(path, real, walk);
            if (!why.empty()) {
                reportProblem("Reading templates from " + directory + ": " + name + " leads to " +
                              real + ", " + why + ", so it is not followed");
                continue;
            }
            // A link out of the folders read: its own subfolders are read
            // where they stand under it.
            if (isLink(path))
                walk.roots.emplace_back(real, path);
            walkTemplateDirectory(path, walk);
        } else if (type == FileType::File) {
            ContentDbLoader::LoadTemplateFromFile(this, path);
        } else if (endsWith(name, ".vask")) {
            reportProblem("Reading templates from " + directory + ": " + name +
                          " is not a regular file (a device, a pipe or a broken link), so it is "
                          "not read");
        }
    }
    walk.inside.pop_back();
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

void ContentDb::noteEntitiesFileRead(const std::string& file, const VaskFile& document)
{
    if (document.getGivenUpLine() == 0)
        _cutShortEntities.erase(file);
    else
        _cutShortEntities[file] = {document.getGivenUpLine(), document.getLineCount(),
                                   document.getByteCount()};
}

const ContentDb::CutShort* ContentDb::entitiesFileCutShort(const std::string& file) const
{
    auto it = _cutShortEntities.find(file);
    return it == _cutShortEntities.end() ? nullptr : &it->second;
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
