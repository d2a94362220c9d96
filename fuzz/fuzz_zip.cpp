// Bytes as a ZIP archive through the reader: every entry extracted, plain
// and with a password, and looked up by name either way of case.
#include "FuzzInput.h"
#include "platform/zip/ZipArchive.h"

#include <cstdio>
#include <exception>
#include <string>
#include <unistd.h>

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
        if (!zip)
            return 0;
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
    } catch (const std::exception&) {
    }
    return 0;
}
