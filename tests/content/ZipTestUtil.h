#pragma once
// Test helpers: a scratch directory and ZIP archives written with
// minizip's writer.

#include <string>
#include <vector>

namespace kxtest {

struct ZipEntrySpec
{
    std::string name;
    std::string data;
    /// Stored without compression: a wrong password then yields garbage
    /// that only the CRC check catches.
    bool stored = false;
};

/// Writes the archive; every entry is encrypted with `password` unless "".
void writeZip(const std::string& path, const std::vector<ZipEntrySpec>& entries,
              const std::string& password = "");

/// A fresh directory under the system's temporary directory, removed with
/// everything in it when the object goes.
class ScratchDirectory
{
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    [[nodiscard]] const std::string& path() const { return _path; }
    /// path() + "/" + name
    [[nodiscard]] std::string operator/(const std::string& name) const
    {
        return _path + "/" + name;
    }

private:
    std::string _path;
};
void writeTextFile(const std::string& path, const std::string& text);
std::string readTextFile(const std::string& path);

} // namespace kxtest
