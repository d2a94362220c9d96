#pragma once
// ZipHelper: "zip::" paths taken apart and archive entries extracted.
//
// A path (the part of a URL after "zip::") is an optional password and
// "@", the archive's path, "://" and the entry's path:
//   data/script_db://intro.lisp      secret@data/a.zip://dir/b.vask
// An "@" after the "://" belongs to the entry. An "@" before it separates
// a password only where the text after it names the archive: an archive
// whose own path holds "@" (a folder "my@mods") is found as it is.

#include "platform/stream/Stream.h"

#include <string>

namespace vt {

/// Class functions only.
class ZipHelper : public Object
{
    VT_CLASS(ZipHelper, Object)
public:
    /// The entry the path names, located without regard to case, in a
    /// memory stream at position 0; Null when it cannot be extracted.
    static Ref<MemoryStream> ExtractFileFromFullPath(const std::string& path);
    /// The entry the path names written to `target`; the target, or "".
    static std::string ExtractFileToDiskFromFullPath(const std::string& path,
                                                     const std::string& target);
    /// Null unless `archive` names an existing file and the entry (located
    /// without regard to case when `ignoreCase` is not 0) extracts with
    /// the password ("" for none) and passes its CRC check.
    static Ref<MemoryStream> ExtractFile(const std::string& archive, const std::string& entry,
                                         const std::string& password, int ignoreCase);
    /// As ExtractFile, into `target`; the target path, or "".
    static std::string ExtractFileToDisk(const std::string& archive, const std::string& entry,
                                         const std::string& target, const std::string& password,
                                         int ignoreCase);

    static std::string _getPassword(const std::string& path);
    static std::string _getZipName(const std::string& path);
    /// The text after the first "://"; "" without one.
    static std::string _getFileName(const std::string& path);

    /// The URL or path with its password, if any, shown as "***", for
    /// debug lines and messages.
    static std::string hidePassword(const std::string& url);
};

} // namespace vt
