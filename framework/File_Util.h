#pragma once
// File_Util: joining paths and naming the user's directories.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <string>

namespace vt {

class FileInformation;

/// Class functions only.
class File_Util : public Object
{
    VT_CLASS(File_Util, Object)
public:
    static constexpr const char* SEPARATOR = "/";

    /// Joins `path` to `base`: every leading "../" (or "..\") takes one
    /// directory off the base; exactly one separator ends up between the
    /// two. An empty base gives the path unchanged, and a relative base used
    /// up by "../" leaves the rest of the path relative ("data" + "../x" is
    /// "x"), never rooted.
    static std::string PathCombine(const std::string& base, const std::string& path);
    /// $TEMP, or $TMP when TEMP is empty or unset.
    static std::string GetTempDir();
    static std::string GetHomeDir();
    /// PathCombine(the user's application-data directory, PathCombine(a, b)).
    static std::string GetSettingsDirectory(const std::string& a, const std::string& b);
    static Ref<FileInformation> GetInfo(const std::string& path);
};

} // namespace vt
