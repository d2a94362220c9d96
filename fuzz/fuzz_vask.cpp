// Bytes as a Vask document, then the queries and conversions the loaders
// make of what it holds.
#include "FuzzInput.h"
#include "content/VaskFile.h"
#include "content/VaskGroup.h"
#include "platform/text/Text.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        vt::Ref<vt::VaskFile> doc(new vt::VaskFile());
        // The size is passed along because the input has no terminator and may hold zero bytes,
        // which must stay part of the text.
        doc->loadFromString(std::string(reinterpret_cast<const char*>(data), size));
        // Walk the tree without recursing: hostile input nests deep.
        std::vector<vt::Ref<vt::VaskGroup>> pending(doc->getGroups().begin(),
                                                    doc->getGroups().end());
        // Caps the walk at 100000 groups, so a huge tree cannot stall a run; what is still pending
        // then is dropped.
        size_t seen = 0;
        while (!pending.empty() && seen++ < 100000) {
            // Copied before pop_back destroys the vector's own reference, so the group stays held
            // while its fields and children are read.
            vt::Ref<vt::VaskGroup> g = pending.back();
            pending.pop_back();
            for (const std::string& key : g->getFieldNames()) {
                const std::string value = g->getFieldString(key);
                (void)vt::textToInt(value);
                (void)vt::textToFloat(value);
                (void)g->FieldIsArray(key);
                (void)g->Query(key);
            }
            (void)g->GetMeta("n");
            (void)g->queryString("a.b");
            for (const vt::Ref<vt::VaskGroup>& child : g->children())
                pending.push_back(child);
        }
        // Paths of one, two and three parts and one with a colon, looked up whether or not the
        // document has such groups.
        for (const char* path : {"resources", "resources.namespace", "a.b.c", "t:res"})
            (void)doc->getNodes(path);
        (void)doc->getGroup("resources", 0);
    } catch (const std::exception&) {
    }
    return 0;
}
