// Bytes as a file of the content database's own reading, against the
// committed data/content_db/ (its components and templates): first as a
// template file (templates with "specializes", built into the committed
// ones), then as a zones file (entity instances over the templates). Each
// input starts from the committed database, shared but for the templates
// that building would change, which are copies, so inputs do not leak into
// each other.
#include "FuzzInput.h"
#include "content/ContentDb.h"
#include "content/ContentDbLoader.h"
#include "content/Register.h"
#include "platform/Exception.h"
#include "platform/text/Text.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const kInputUrl = "mem::fuzz/input.vask";
std::string g_input;

class InputStreams : public vt::StreamFactory
{
public:
    vt::Ref<vt::Stream> CreateStream(const std::string& url, const std::string&, const std::string&,
                                     bool readable, bool) override
    {
        if (url != kInputUrl || !readable)
            return nullptr;
        return vt::Ref<vt::Stream>(new vt::MemoryStream(g_input));
    }
};

const vt::ContentDb& committed()
{
    static const vt::Ref<vt::ContentDb> db = [] {
        vt::registerContentTypes();
        vt::registerStreamFactory(vt::Ref<vt::StreamFactory>(new InputStreams()));
        vt::Ref<vt::ContentDb> d = vt::ContentDb::Create();
        d->addComponentsFile(KX_FUZZ_DATA_DIR "/content_db/components.vask");
        d->addTemplateDirectory(KX_FUZZ_DATA_DIR "/content_db/");
        d->loadComponentsFiles();
        d->loadTemplates();
        d->buildTemplates();
        if (d->countObjectTemplates() == 0) {
            std::fprintf(stderr, "no templates under %s\n", KX_FUZZ_DATA_DIR "/content_db/");
            std::abort();
        }
        // The lines that say where bad data stands would be most of the
        // run's output; the fuzzer's own reports keep the real stream.
        if (std::FILE* quiet = std::fopen("/dev/null", "w"))
            stderr = quiet;
        return d;
    }();
    return *db;
}

// For each committed template, the names (lower case) up its parent
// chain: building fills it from whichever template holds such a name.
const std::vector<std::set<std::string>>& committedAncestors()
{
    static const std::vector<std::set<std::string>> all = [] {
        const vt::ContentDb& db = committed();
        std::vector<std::set<std::string>> ancestors;
        for (const vt::Ref<vt::EntityTemplate>& t : db._objectTemplateList) {
            std::set<std::string> names;
            const vt::EntityTemplate* at = t.get();
            while (at && !at->getParentTemplate().empty() &&
                   names.insert(vt::toLower(at->getParentTemplate())).second)
                at = db.getObjectTemplate(at->getParentTemplate()).get();
            ancestors.push_back(std::move(names));
        }
        return ancestors;
    }();
    return all;
}

// A database of the committed schemas and templates, shared: nothing in
// them changes while no other template takes one of their names. Those
// templates whose parent chain meets a name in `taken` are cloned, since
// building would fill them from the template that took it.
vt::Ref<vt::ContentDb> committedWith(const std::vector<vt::Ref<vt::EntityTemplate>>& added,
                                     const std::set<std::string>& taken)
{
    const vt::ContentDb& from = committed();
    vt::Ref<vt::ContentDb> db = vt::ContentDb::Create();
    for (const vt::Ref<vt::ComponentSchema>& schema : from.getComponentSchemaList())
        db->registerComponentSchema(schema);
    for (size_t i = 0; i < from._objectTemplateList.size(); ++i) {
        const vt::Ref<vt::EntityTemplate>& t = from._objectTemplateList[i];
        bool reached = false;
        for (const std::string& name : committedAncestors()[i])
            reached = reached || taken.count(name) > 0;
        db->registerGameObjectTemplate(reached ? t->clone() : t);
    }
    for (const vt::Ref<vt::EntityTemplate>& t : added)
        db->registerGameObjectTemplate(t);
    return db;
}

// The input's templates read into a database of the committed ones.
vt::Ref<vt::ContentDb> committedAndInput()
{
    vt::Ref<vt::ContentDb> db = committedWith({}, {});
    const size_t committedCount = size_t(db->countObjectTemplates());
    vt::ContentDbLoader::LoadTemplateFromFile(db.get(), kInputUrl);
    const std::vector<vt::Ref<vt::EntityTemplate>> added(db->_objectTemplateList.begin() +
                                                             std::ptrdiff_t(committedCount),
                                                         db->_objectTemplateList.end());
    std::set<std::string> taken;
    for (const vt::Ref<vt::EntityTemplate>& t : added)
        taken.insert(t->getIdentifier());
    if (taken.empty())
        return db;
    vt::Ref<vt::ContentDb> isolated = committedWith(added, taken);
    for (const auto& [file, line] : db->getGivenUpGroups())
        isolated->noteGivenUpGroup(file, line);
    return isolated;
}

// What the gameplay screen and the factory read of an instance.
void touch(const std::vector<vt::Ref<vt::EntityTemplate>>& instances)
{
    for (const vt::Ref<vt::EntityTemplate>& t : instances) {
        (void)t->describeSource();
        for (const vt::Ref<vt::ComponentTemplate>& c : t->getComponentTemplates()) {
            (void)c->getSchemaName();
            (void)c->getFieldValue("x_pos");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)committed();
    g_input.assign(reinterpret_cast<const char*>(data), size);
    vt::Ref<vt::ContentDb> db;
    try {
        db = committedAndInput();
    } catch (const vt::Exception&) {
        return 0;
    }
    // A build that fails (a loop of parents) still leaves the instances to
    // read; their own read builds again.
    try {
        db->buildTemplates();
    } catch (const vt::Exception&) {
    }
    try {
        touch(vt::ContentDbLoader::loadEntityTemplates(db.get(), kInputUrl));
    } catch (const vt::Exception&) {
    }
    return 0;
}
