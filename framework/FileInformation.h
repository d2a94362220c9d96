#pragma once
// FileInformation: a file's modification time, split into local-time fields.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <cstdint>
#include <string>

namespace vt {

class FileInformation : public Object
{
    VT_CLASS(FileInformation, Object)
public:
    /// A new record on which checkFile(path) ran.
    static Ref<FileInformation> GetFileInfo(const std::string& path);

    /// Reads the file's modification time (0 when the file is missing) and
    /// fills the local-time fields from it.
    void checkFile(const std::string& path);
    /// Sets the time directly; checkFile uses it, tests too.
    void setTime(int64_t secondsSince1970);

    /// "H:M:S" in plain decimals without leading zeros ("9:5:30").
    [[nodiscard]] std::string getTidyString_Time() const;
    /// "D/M/YYYY" ("31/1/2016").
    [[nodiscard]] std::string getTidyString_Date() const;
    [[nodiscard]] std::string getTidyString_all() const;

    std::string toString() const override { return getTidyString_all(); }
    /// 0 for a non-FileInformation or the same time; 1 when the other file
    /// is newer, -1 when older, so an ascending sort puts the newest first.
    int compare(const Object* other) const override;

    std::string name;
    int64_t longtime = 0;
    int hour = 0;
    int minute = 0;
    int Second = 0;
    int day = 0;
    int Month = 0;
    int year = 0;
};

} // namespace vt
