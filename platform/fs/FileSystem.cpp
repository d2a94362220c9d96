#include "platform/fs/FileSystem.h"

#include <algorithm>
#include <climits>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {

FileType fileType(const std::string& path)
{
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return FileType::None;
    if (S_ISDIR(st.st_mode))
        return FileType::Directory;
    if (S_ISREG(st.st_mode))
        return FileType::File;
    return FileType::None;
}

int64_t fileSize(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return int64_t(st.st_size);
}

std::vector<std::string> listDirectory(const std::string& path)
{
    std::vector<std::string> names;
    DIR* d = ::opendir(path.c_str());
    if (!d)
        return names;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..")
            names.push_back(std::move(n));
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

std::string currentDirectory()
{
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

bool changeDirectory(const std::string& path)
{
    return ::chdir(path.c_str()) == 0;
}

static std::string g_applicationDirectory;

void setApplicationDirectory(const std::string& path)
{
    g_applicationDirectory = path;
}

std::string applicationDirectory()
{
    if (!g_applicationDirectory.empty())
        return g_applicationDirectory;
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return currentDirectory();
    return extractDirectory(std::string(buf, size_t(n)));
}

bool createDirectory(const std::string& path)
{
    return ::mkdir(path.c_str(), 0755) == 0;
}
bool deleteFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

std::string extractDirectory(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string stripDirectory(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string extractExtension(const std::string& path)
{
    std::string name = stripDirectory(path);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string stripExtension(const std::string& path)
{
    std::string ext = extractExtension(path);
    return ext.empty() ? path : path.substr(0, path.size() - ext.size() - 1);
}

} // namespace vt
