// Bytes as a tree of resource files in memory: the first file is
// "mem::res/top.vask", and every line "--- <name>" starts another file of
// that name under "mem::res/". The top file is read with its includes and
// every definition's fields and data blocks are queried as the resource
// manager does.
#include "FuzzInput.h"
#include "gfx/resources/VaskResourceFileSerializer.h"
#include "platform/Exception.h"

#include <map>
#include <string>

namespace {

std::map<std::string, std::string> g_tree;

class TreeStreams : public vt::StreamFactory
{
public:
    vt::Ref<vt::Stream> CreateStream(const std::string&, const std::string& protocol,
                                     const std::string& path, bool readable, bool) override
    {
        if (protocol != "mem" || !readable)
            return nullptr;
        auto it = g_tree.find(path);
        return it == g_tree.end() ? nullptr : vt::Ref<vt::Stream>(new vt::MemoryStream(it->second));
    }
};

void splitTree(const std::string& input)
{
    g_tree.clear();
    std::string name = "res/top.vask";
    size_t at = 0;
    while (g_tree.size() < 16) {
        const size_t next = input.find("\n--- ", at);
        g_tree[name] = input.substr(at, next == std::string::npos ? next : next - at);
        if (next == std::string::npos)
            break;
        const size_t nameEnd = input.find('\n', next + 5);
        name = "res/" +
               input.substr(next + 5, nameEnd == std::string::npos ? nameEnd : nameEnd - next - 5);
        at = nameEnd == std::string::npos ? input.size() : nameEnd + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool registered = [] {
        vt::registerStreamFactory(vt::Ref<vt::StreamFactory>(new TreeStreams()));
        return true;
    }();
    (void)registered;
    splitTree(std::string(reinterpret_cast<const char*>(data), size));
    try {
        vt::Ref<vt::VaskResourceFileSerializer> reader(new vt::VaskResourceFileSerializer());
        reader->init("mem::res/top.vask");
        for (const vt::Ref<vt::ResourceDefinition>& d : reader->getResources()) {
            (void)d->getFullName();
            (void)d->getType();
            (void)d->getFileName();
            (void)d->getField("width", "0");
            for (const std::string& block : d->getDataFields("frames"))
                (void)d->getData(block);
        }
    } catch (const vt::Exception&) {
    }
    return 0;
}
