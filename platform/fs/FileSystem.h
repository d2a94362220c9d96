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

/// What stands in the way of reading a file as data.
enum class FileFault
{
    None,       // it can be read
    Missing,    // nothing of that name
    NotRegular, // a directory, a device, a pipe or a socket
    Unreadable, // it will not open, or a folder on the way will not
    Empty       // it opens and holds nothing
};

struct FileCheck
{
    FileFault fault = FileFault::None;
    /// "" when it can be read; else what a reader says of it: "it is
    /// missing", "it is a directory, not a regular file", "it cannot be read
    /// (Permission denied)" with the system's reason, "it is empty".
    std::string why;
};

/// Opens the file and reads a byte of it, so a file the running user may
/// not read is told from one that is there. A stream URL (holding "::",
/// other than "file::") is not checked here: its stream says whether it
/// opens.
[[nodiscard]] FileCheck probeFile(const std::string& path);
/// probeFile's reason: "" when the file can be read.
[[nodiscard]] inline std::string whyUnreadable(const std::string& path)
{
    return probeFile(path).why;
}
/// A path the loaders can read: a stream URL, or a regular file that opens
/// for this user and is not empty.
[[nodiscard]] inline bool isReadableFile(const std::string& path)
{
    return probeFile(path).fault == FileFault::None;
}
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
