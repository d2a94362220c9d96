/*
 * Makes a uniquely named scratch directory, fills it on request and deletes it on destruction.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kxtest {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kx-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a scratch directory");
    // mkdtemp has replaced the X's in place, so pattern now holds the real name.
    _path = pattern;
}

TempDir::~TempDir()
{
    // With an error code remove_all reports failure without throwing from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

std::string TempDir::file(const std::string& name) const
{
    return _path + "/" + name;
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const
{
    std::string path = file(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path;
}

} // namespace kxtest
