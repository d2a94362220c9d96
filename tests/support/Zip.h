#pragma once
// Test helpers: ZIP archives written with minizip's writer, and whole
// text files.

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

void writeTextFile(const std::string& path, const std::string& text);
std::string readTextFile(const std::string& path);

} // namespace kxtest
