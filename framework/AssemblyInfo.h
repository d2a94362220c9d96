#pragma once
// AssemblyInfo: the build's name and version, for about boxes and reports.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

namespace vt {

class AssemblyInfo : public Object
{
    VT_CLASS(AssemblyInfo, Object)
public:
    static constexpr const char* Name = "Kestrix";
    static constexpr const char* Version = "0.1.0.";
    static constexpr const char* Company = "Quorvane";
    static constexpr const char* VersionName = "Blah";
    static constexpr const char* Date = "January 31st, 2016";
};

} // namespace vt
