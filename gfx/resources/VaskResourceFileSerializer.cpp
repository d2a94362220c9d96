/*
 * Walks a resource file and the files it includes, and turns each entry into a definition handed
 * to _add(). _loadFromFile() and _loadIncludes() call each other, going down into the includes
 * before the file's own entries. The stack _reading holds the files still open in that descent; it
 * serves both to detect cycles and to name the including file in messages.
 */
#include "gfx/resources/VaskResourceFileSerializer.h"

#include "content/VaskFile.h"
#include "framework/Problems.h"
#include "platform/Exception.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <filesystem>

namespace vt {

namespace {

// Works on the text alone, without asking the file system: "data/x/../a.vask" and "./data/a.vask"
// both become "data/a.vask", so different spellings of one path compare equal in the cycle check.
std::string normalised(const std::string& path)
{
    return std::filesystem::path(path).lexically_normal().generic_string();
}

/// The fields of a group as texts (an array field gives "").
ResourceDefinition::Fields textFields(const VaskGroup& group)
{
    ResourceDefinition::Fields fields;
    for (const std::string& name : group.getFieldNames())
        fields[name] = group.getFieldString(name);
    return fields;
}

} // namespace

void VaskResourceFileSerializer::_loadResources()
{
    // A read that threw leaves its paths on the stack; cleared here, they cannot pass for a cycle
    // in the next read.
    _reading.clear();
    _loadFromFile(_fileName);
}

void VaskResourceFileSerializer::_loadFromFile(const std::string& path)
{
    std::string key = normalised(path);
    if (std::find(_reading.begin(), _reading.end(), key) != _reading.end())
        throw Exception("Resource file includes itself: " + path);
    // Called before this file is pushed, so the last path in _reading is still the file that
    // includes it.
    Ref<VaskGroup> resources = readResourcesGroup(path);
    if (!resources)
        return;
    // A top file without a directory has its resources beside it, in the
    // current directory, not at the root.
    std::string directory = extractDirectory(_fileName);
    std::string base = directory.empty() ? "" : directory + "/";
    // Both values come from this file's own group; an included file does not inherit them from the
    // file that includes it.
    std::string defaultType = resources->queryString("default_type");
    std::string space = resources->queryString("namespace");

    // The path is on the stack only while its includes are read. Two files may therefore include
    // the same third file, which is then read twice; only a file met inside its own reading is
    // refused.
    _reading.push_back(key);
    _loadIncludes(resources->getField("include"), base);
    _reading.pop_back();

    for (const Ref<VaskGroup>& entry : resources->children()) {
        // Only groups with a "t" mark are entries; other child groups are skipped.
        if (entry->GetMeta("t").empty())
            continue;
        Ref<ResourceDefinition> d = make<ResourceDefinition>();
        d->setSource(path, entry->getLine());
        d->_name = entry->getIdentifier();
        d->_namespace = space;
        std::string file = entry->getFieldString("file");
        d->_fileName = file.empty() ? path : base + file;
        std::string type = entry->getFieldString("type");
        d->_resourceType = type.empty() ? defaultType : type;
        // The type and the file already have members of their own, and the name is taken from the
        // group's identifier, so these three are kept out of the plain fields.
        for (const auto& [name, value] : textFields(*entry))
            if (name != "type" && name != "name" && name != "file")
                d->addField(name, value);
        for (const Ref<VaskGroup>& block : entry->children())
            d->_data[block->getIdentifier()] = textFields(*block);
        _add(d);
    }
}

Ref<VaskGroup> VaskResourceFileSerializer::readResourcesGroup(const std::string& path) const
{
    // "Reading the resource file P (included by Q)": where the loss starts.
    std::string reading = "Reading the resource file " + path;
    if (!_reading.empty())
        reading += " (included by " + _reading.back() + ")";
    // Opened here, not by name: a name that opens nothing would be read as
    // a document itself.
    std::string why = whyUnreadable(path);
    Ref<Stream> stream = why.empty() ? readStream(path) : nullptr;
    if (!stream) {
        reportProblem(reading + ": " + (why.empty() ? std::string("it cannot be opened") : why) +
                      ", so none of its resources are defined");
        return nullptr;
    }
    Ref<VaskFile> document = VaskFile::Load(Ref<Object>(stream));
    // This is only reported: the groups read before the break are still used.
    if (document->getGivenUpLine() != 0)
        reportProblem(reading + ": the file ends inside the group begun at line " +
                      intToText(document->getGivenUpLine()) +
                      " (a \"}\" is missing), so nothing from there on is read");
    Ref<VaskGroup> resources = document->getGroup("resources", -1);
    if (!resources)
        reportProblem(reading + ": it has no [resources] group, so it defines no resources");
    return resources;
}

void VaskResourceFileSerializer::_loadIncludes(const Ref<Object>& include,
                                               const std::string& baseDirectory)
{
    if (!include)
        return;
    if (auto* text = dynamic_cast<StringObject*>(include.get())) {
        _loadFromFile(baseDirectory + text->text());
        return;
    }
    // List items that are not texts are skipped, and the rest are read in list order.
    if (auto* list = dynamic_cast<VaskList*>(include.get()))
        for (size_t i = 0; i < list->size(); ++i)
            if (dynamic_cast<StringObject*>(list->items[i].get()))
                _loadFromFile(baseDirectory + list->textAt(i));
}

} // namespace vt
