#pragma once
// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.

#include <string>

namespace kxtest {

class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::string& path() const noexcept { return _path; }
    /// path() + "/" + name.
    [[nodiscard]] std::string file(const std::string& name) const;
    [[nodiscard]] std::string operator/(const std::string& name) const { return file(name); }
    /// Writes the bytes to file(name), making its folders, and returns that path.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::string _path;
};

} // namespace kxtest
