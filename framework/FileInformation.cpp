/*
 * Stats a path once and keeps the result as a snapshot. checkFile passes the raw seconds to
 * setTime, which derives the calendar fields that the text getters join, while compare looks at
 * the raw seconds alone.
 */
#include "framework/FileInformation.h"

#include "platform/text/Text.h"

#include <ctime>
#include <sys/stat.h>

namespace vt {

Ref<FileInformation> FileInformation::GetFileInfo(const std::string& path)
{
    Ref<FileInformation> info(new FileInformation());
    info->checkFile(path);
    return info;
}

void FileInformation::checkFile(const std::string& path)
{
    name = path;
    struct stat st;
    // Any failure of stat, not just a missing file, gives 0, so such records show the epoch in
    // local time and compare as equal.
    setTime(::stat(path.c_str(), &st) == 0 ? int64_t(st.st_mtime) : 0);
}

void FileInformation::setTime(int64_t secondsSince1970)
{
    longtime = secondsSince1970;
    std::time_t t = std::time_t(secondsSince1970);
    std::tm local{};
    localtime_r(&t, &local);
    hour = local.tm_hour;
    minute = local.tm_min;
    Second = local.tm_sec;
    day = local.tm_mday;
    // tm_mon counts from 0 and tm_year from 1900, so 0 and 116 become month 1 and year 2016.
    Month = local.tm_mon + 1;
    year = local.tm_year + 1900;
}

std::string FileInformation::getTidyString_Time() const
{
    return intToText(hour) + ":" + intToText(minute) + ":" + intToText(Second);
}

std::string FileInformation::getTidyString_Date() const
{
    return intToText(day) + "/" + intToText(Month) + "/" + intToText(year);
}

std::string FileInformation::getTidyString_all() const
{
    return getTidyString_Time() + " " + getTidyString_Date();
}

int FileInformation::compare(const Object* other) const
{
    const auto* o = dynamic_cast<const FileInformation*>(other);
    if (!o || o->longtime == longtime)
        return 0;
    return o->longtime > longtime ? 1 : -1;
}

} // namespace vt
