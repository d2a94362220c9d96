/*
 * Thin wrappers over POSIX calls answer questions about files and folders, and plain string
 * functions split paths. Failures come back as values: an empty text or list, false, -1 or a
 * FileCheck. The fullest check, probeFile, goes from stat to open to a one-byte read, stopping at
 * the first obstacle and wording it for the user.
 */
#include "platform/fs/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vt {

FileType fileType(const std::string& path)
{
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder.
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return FileType::None;
    if (S_ISDIR(st.st_mode))
        return FileType::Directory;
    if (S_ISREG(st.st_mode))
        return FileType::File;
    return FileType::None;
}

namespace {

// The system's reason for errno, without strerror's shared buffer: the
// loader's thread checks files too.
std::string systemReason(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    // Empty makes probeFile fall back to its general wording.
    return "";
}

FileCheck fault(FileFault kind, std::string why)
{
    return FileCheck{kind, std::move(why)};
}

} // namespace

FileCheck probeFile(const std::string& path)
{
    std::string file = path;
    if (size_t sep = path.find("::"); sep != std::string::npos) {
        // Compares the whole prefix before the separator: "file::a/b" goes on as "a/b", while
        // another scheme returns at once with no fault.
        if (path.compare(0, sep, "file") != 0)
            return {};
        file = path.substr(sep + 2);
    }
    struct stat st;
    if (file.empty() || ::stat(file.c_str(), &st) != 0) {
        // An empty path never reaches stat, so errno would be left over from some earlier call;
        // ENOENT stands in and leads to "it is missing".
        const int error = file.empty() ? ENOENT : errno;
        // Anything but ENOENT, such as a folder that may not be searched, means the file may exist
        // but cannot be reached.
        if (error != ENOENT)
            return fault(FileFault::Unreadable, "it cannot be read (" + systemReason(error) + ")");
        struct stat link;
        // lstat looks at the link itself, so success here after stat found nothing means the
        // link's target is gone.
        if (!file.empty() && ::lstat(file.c_str(), &link) == 0)
            return fault(FileFault::Missing, "it is missing (a link to nothing)");
        return fault(FileFault::Missing, "it is missing");
    }
    if (!S_ISREG(st.st_mode)) {
        const std::string kind = kindOf(st.st_mode);
        return fault(FileFault::NotRegular, kind.empty()
                                                ? "it is not a regular file"
                                                : "it is " + kind + ", not a regular file");
    }
    // Non-blocking: a pipe put in its place since the stat must not wait.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fault(FileFault::Unreadable, "it cannot be read (" + systemReason(errno) + ")");
    char byte;
    // Opening alone does not show that data can be had: a read may still fail, and zero bytes
    // tells an empty file.
    const ssize_t n = ::read(fd, &byte, 1);
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (n < 0)
        return fault(FileFault::Unreadable, "it cannot be read (" + systemReason(error) + ")");
    if (n == 0)
        return fault(FileFault::Empty, "it is empty");
    return {};
}

int64_t fileSize(const std::string& path)
{
    struct stat st;
    // -1 keeps a missing or non-regular path apart from an empty file, whose size is 0.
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
    // readdir gives names in no fixed order.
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
    // readlink adds no terminator, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // Without a readable link the working directory serves instead.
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
    // The slash itself is dropped: "a/b.png" gives "a", and "/b.png" gives "".
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string stripDirectory(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string extractExtension(const std::string& path)
{
    // The folder goes first, so a dot in its name is not mistaken for an extension: "v1.2/data"
    // has none.
    std::string name = stripDirectory(path);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string stripExtension(const std::string& path)
{
    std::string ext = extractExtension(path);
    // The extra 1 is the dot: "a/b.png" keeps 7 - 3 - 1 = 3 characters, "a/b".
    return ext.empty() ? path : path.substr(0, path.size() - ext.size() - 1);
}

} // namespace vt
