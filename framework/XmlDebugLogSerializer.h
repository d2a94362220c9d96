#pragma once
// Writers of a debug log's report.
//
// The XML report is UTF-8 and well-formed whatever the logged texts hold:
// markup characters are escaped, bytes that are no valid UTF-8 are taken
// as Latin-1 characters, and characters XML 1.0 forbids become U+FFFD.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <string>
#include <string_view>

namespace vt {

class Corvex_Debug;

class AbstractDebugLogSerializer : public Object
{
    VT_CLASS(AbstractDebugLogSerializer, Object)
public:
    virtual void saveToFile(Corvex_Debug* log, const std::string& path) = 0;
};

class XmlDebugLogSerializer : public AbstractDebugLogSerializer
{
    VT_CLASS(XmlDebugLogSerializer, AbstractDebugLogSerializer)
public:
    XmlDebugLogSerializer* setStylesheet(const std::string& stylesheet);
    /// Replaces the file at `path` with the report; writes nothing when the
    /// file cannot be opened.
    void saveToFile(Corvex_Debug* log, const std::string& path) override;
    /// The whole report as the file would hold it.
    [[nodiscard]] std::string toXml(const Corvex_Debug* log) const;

    /// `text` as XML character data or attribute value, in UTF-8.
    static std::string escapeXml(std::string_view text);

    std::string _stylesheet;
};

} // namespace vt
