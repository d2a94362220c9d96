#include "framework/File_Util.h"

#include "framework/FileInformation.h"
#include "platform/text/Text.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace vt {

static bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The directory holding `base`. A trailing separator names the same
// directory as none, and a rooted base never climbs above the root.
static std::string parentDirectory(std::string base)
{
    while (base.size() > 1 && isSeparator(base.back()))
        base.pop_back();
    size_t cut = base.find_last_of("/\\");
    if (cut == std::string::npos)
        return "";
    if (cut == 0)
        return base.substr(0, 1);
    return base.substr(0, cut);
}

std::string File_Util::PathCombine(const std::string& base, const std::string& path)
{
    if (base.empty())
        return path;
    std::string dir = base;
    std::string rest = path;
    while (rest.size() >= 3 && rest[0] == '.' && rest[1] == '.' && isSeparator(rest[2])) {
        dir = parentDirectory(dir);
        rest.erase(0, 3);
        if (dir.empty()) {
            // What is left is relative to where the base started: a
            // separator left in front must not root it ("data" + "..//x").
            while (!rest.empty() && isSeparator(rest[0]))
                rest.erase(0, 1);
            return rest;
        }
    }
    if (isSeparator(dir.back())) {
        if (!rest.empty() && isSeparator(rest[0]))
            rest.erase(0, 1);
        return dir + rest;
    }
    if (!rest.empty() && isSeparator(rest[0]))
        return dir + rest;
    return dir + SEPARATOR + rest;
}

static std::string environment(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string File_Util::GetTempDir()
{
    std::string temp = environment("TEMP");
    return temp.empty() ? environment("TMP") : temp;
}

std::string File_Util::GetHomeDir()
{
    std::string home = environment("HOME");
    if (!home.empty())
        return home;
    const passwd* pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir ? std::string(pw->pw_dir) : std::string();
}

std::string File_Util::GetSettingsDirectory(const std::string& a, const std::string& b)
{
    // The application-data directory of this platform: XDG's configuration home.
    std::string appData = environment("XDG_CONFIG_HOME");
    if (appData.empty())
        appData = PathCombine(GetHomeDir(), ".config");
    return PathCombine(appData, PathCombine(a, b));
}

Ref<FileInformation> File_Util::GetInfo(const std::string& path)
{
    return FileInformation::GetFileInfo(path);
}

} // namespace vt
