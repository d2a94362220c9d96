#pragma once
// ZipArchive: read access to a ZIP archive on disk.
//
// The entry list is read once when the archive opens and kept in archive
// order. Entries may be stored or deflated, and encrypted with the
// traditional PKWARE cipher. Extraction checks the entry's CRC, so an entry
// read with a wrong password (or a damaged one) yields nothing rather than
// garbage.

#include "platform/Object.h"
#include "platform/reflect/Class.h"
#include "platform/stream/Stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vt {

class ZipArchive : public Object
{
    VT_CLASS(ZipArchive, Object)
public:
    ZipArchive() = default;
    ~ZipArchive() override;
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    /// Opens the archive at `path`; Null when it is missing or no ZIP archive.
    static Ref<ZipArchive> open(const std::string& path);

    /// The entry names in archive order (directories end in "/").
    [[nodiscard]] const std::vector<std::string>& entries() const noexcept { return _names; }
    /// Index of the first entry named `name` (ASCII case folded when
    /// `ignoreCase`); -1 when none, also for "".
    [[nodiscard]] int find(const std::string& name, bool ignoreCase) const;

    /// The whole entry, decrypted with `password` when it is not "". False
    /// when the entry is missing, cannot be inflated or fails its CRC check.
    bool extract(const std::string& name, const std::string& password, bool ignoreCase,
                 std::vector<uint8_t>& bytes);
    /// The entry in a new memory stream at position 0; Null as for extract.
    Ref<MemoryStream> extractToStream(const std::string& name, const std::string& password,
                                      bool ignoreCase);
    /// Writes the entry to `target` (created or replaced); false as for
    /// extract, or when the target cannot be written.
    bool extractToFile(const std::string& name, const std::string& target,
                       const std::string& password, bool ignoreCase);

    [[nodiscard]] bool isOpen() const noexcept { return _handle != nullptr; }
    /// Releases the archive; later calls find and extract nothing.
    void close();

private:
    struct EntryPos
    {
        unsigned long directoryOffset;
        unsigned long fileNumber;
    };
    bool extractAt(int index, const std::string& password, std::vector<uint8_t>& bytes);

    void* _handle = nullptr;
    std::vector<std::string> _names;
    std::vector<EntryPos> _positions;
};

} // namespace vt
