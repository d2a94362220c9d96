#pragma once
// File-system helpers. Directory listings are sorted by name, so loading
// order is the same on every machine.

#include <cstdint>
#include <string>
#include <vector>

namespace vt {

enum class FileType
{
    None = 0,
    File = 1,
    Directory = 2
};

[[nodiscard]] FileType fileType(const std::string& path);
[[nodiscard]] int64_t fileSize(const std::string& path);
/// The names in a directory (not "." or ".."), ascending by byte value;
/// empty when it cannot be read.
[[nodiscard]] std::vector<std::string> listDirectory(const std::string& path);
[[nodiscard]] std::string currentDirectory();
bool changeDirectory(const std::string& path);
/// The directory holding the running executable, or the one given to
/// setApplicationDirectory.
[[nodiscard]] std::string applicationDirectory();
/// Makes applicationDirectory answer `path` ("" puts the executable's back):
/// a test plays the game on a data tree of its own, which the program
/// finds beside itself. Main thread, before the program reads its data.
void setApplicationDirectory(const std::string& path);
bool createDirectory(const std::string& path);
bool deleteFile(const std::string& path);

/// The part before the last "/" ("" without one).
[[nodiscard]] std::string extractDirectory(const std::string& path);
/// The part after the last "." of the file name, without the dot ("" without one).
[[nodiscard]] std::string extractExtension(const std::string& path);
/// The part after the last "/".
[[nodiscard]] std::string stripDirectory(const std::string& path);
/// The path without its extension.
[[nodiscard]] std::string stripExtension(const std::string& path);

} // namespace vt
