// Bytes as a ZIP archive through the reader: every entry extracted, plain
// and with a password, and looked up by name either way of case. The
// input's first line is also a "zip::" path: "$A" in it stands for a small
// committed archive (one entry locked with "secret", one open) and "$F" for
// the input's own archive, so password, archive and entry are split from
// hostile text and reach real archives.
#include "FuzzInput.h"
#include "content/ZipFileStreamFactory.h"
#include "content/ZipHelper.h"
#include "platform/text/Text.h"
#include "platform/zip/ZipArchive.h"

#include <cstdio>
#include <exception>
#include <string>
#include <unistd.h>

namespace {

void throughUrl(const std::string& line, const std::string& ownArchive)
{
    const std::string path =
        vt::replaceAll(vt::replaceAll(line, "$A", KX_FUZZ_URL_ARCHIVE), "$F", ownArchive);
    (void)vt::ZipHelper::ExtractFileFromFullPath(path);
    const std::string url = "zip::" + path;
    // A password never shows in what debug lines and messages print: it is
    // "***" there, whatever it was.
    if (!vt::ZipHelper::_getPassword(path).empty())
        KX_FUZZ_CHECK(vt::ZipHelper::hidePassword(url).rfind("zip::***@", 0) == 0);
    vt::ZipFileStreamFactory factory;
    (void)factory.CreateStream(url, "zip", path, true, false);
    // Writing only fails at once, whatever the path.
    bool refused = false;
    try {
        refused = !factory.CreateStream(url, "zip", path, false, true);
    } catch (const std::exception&) {
        refused = true;
    }
    KX_FUZZ_CHECK(refused);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader opens archives by path: the input goes to a file of its own,
    // in memory where the system has such a folder (the reader seeks a lot).
    static const std::string path =
        std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/kx-fuzz-zip-" +
        std::to_string(getpid()) + ".zip";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    try {
        vt::Ref<vt::ZipArchive> zip = vt::ZipArchive::open(path);
        if (zip) {
            std::vector<uint8_t> bytes;
            size_t total = 0;
            for (const std::string& name : zip->entries()) {
                if (total > (4u << 20)) // an archive of overlapping entries inflates without end
                    break;
                for (const char* password : {"", "secret"}) {
                    bytes.clear();
                    if (zip->extract(name, password, false, bytes))
                        total += bytes.size();
                }
                (void)zip->find(name, true);
            }
            zip->close();
        }
    } catch (const std::exception&) {
    }
    const auto* text = reinterpret_cast<const char*>(data);
    const size_t lineEnd = std::string_view(text, size).find('\n');
    if (lineEnd != std::string_view::npos && lineEnd <= 512) {
        try {
            throughUrl(std::string(text, lineEnd), path);
        } catch (const std::exception&) {
        }
    }
    return 0;
}
