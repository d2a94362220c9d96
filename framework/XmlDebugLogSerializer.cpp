/*
 * Turns a debug log into an XML report and writes it to a file. toXml assembles the text line by
 * line: header, timers, then entries. Logged values pass through escapeXml, which decodes the
 * bytes to code points, replaces what XML cannot hold and encodes the rest again as UTF-8.
 */
#include "framework/XmlDebugLogSerializer.h"

#include "framework/Corvex_Debug.h"
#include "platform/stream/Stream.h"
#include "platform/text/Text.h"

#include <malloc.h>

namespace vt {

XmlDebugLogSerializer* XmlDebugLogSerializer::setStylesheet(const std::string& stylesheet)
{
    _stylesheet = stylesheet;
    return this;
}

// --- Escaping ----------------------------------------------------------------

// Decodes one UTF-8 sequence at `i`; a byte that starts no valid sequence
// (also an overlong form or an encoded surrogate) stands for itself.
static uint32_t decodeCharacter(std::string_view s, size_t& i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    // The lead byte gives the length. C0 and C1 could only start overlong forms, and F5 upwards
    // would exceed 0x10FFFF, so they count as single bytes.
    size_t len = b >= 0xC2 && b <= 0xDF   ? 2
                 : b >= 0xE0 && b <= 0xEF ? 3
                 : b >= 0xF0 && b <= 0xF4 ? 4
                                          : 1;
    if (len == 1 || i + len > s.size()) {
        ++i;
        return b;
    }
    // Keeps the lead byte's payload: 5, 4 or 3 bits for lengths 2, 3 and 4. E2 82 AC gives 2, then
    // 0x82, then 0x20AC.
    uint32_t cp = b & (0x3F >> (len - 1));
    for (size_t k = 1; k < len; ++k) {
        unsigned char c = byte(i + k);
        if ((c & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the byte that broke the sequence is decoded
            // afresh on the next call.
            ++i;
            return b;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Indexed by length: the least code point that needs that many bytes. E0 80 80 decodes to 0,
    // below 0x800, and is refused as overlong.
    static const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return b;
    }
    i += len;
    return cp;
}

// Expects at most 0x10FFFF. A stray byte E9, decoded as code point 0xE9, comes out here as C3 A9.
static void appendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

static bool isXmlChar(uint32_t cp)
{
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

std::string XmlDebugLogSerializer::escapeXml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // Moves i on by at least one byte, which is why the loop header has no step of its own.
        uint32_t cp = decodeCharacter(text, i);
        switch (cp) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            // The replacement happens before encoding, so a control character such as 0x01 becomes
            // U+FFFD and the text around it survives.
            appendUtf8(out, isXmlChar(cp) ? cp : 0xFFFD);
        }
    }
    return out;
}

// --- The report ----------------------------------------------------------------

namespace {

class ReportWriter
{
public:
    // Writes the text as given, so callers must escape it first; tabs must not be negative, since
    // it is converted to an unsigned count.
    void line(int tabs, const std::string& text)
    {
        _out.append(size_t(tabs), '\t');
        _out += text;
        _out += "\r\n";
    }
    // Escapes the value but not the name, so names must be valid XML tags already; the callers
    // here pass literals.
    void element(int tabs, const std::string& name, std::string_view value)
    {
        line(tabs, "<" + name + ">" + XmlDebugLogSerializer::escapeXml(value) + "</" + name + ">");
    }
    std::string& text() { return _out; }

private:
    std::string _out;
};

} // namespace

static std::string allocatedBytes()
{
    // The struct keyword is needed because a function of the same name hides the type.
    struct mallinfo2 info = mallinfo2();
    return intToText(int64_t(info.uordblks));
}

static void writeHeader(ReportWriter& w, const Corvex_Debug* log)
{
    w.line(1, "<Header>");
    w.element(2, "OutputLevel", Corvex_Debug::GetLevelText(log->_debugLevel));
    w.element(2, "Date", debugDateText());
    w.element(2, "Time", debugTimeText());
    w.line(2, "<Configuration>");
    w.line(1, "<App>");
    w.element(2, "BuildMode", log->_getBuildMode());
    for (const auto& [name, value] : log->_fields) {
        w.line(2, "<Fields>");
        w.element(3, "Name", name);
        w.element(3, "Value", textOf(value));
        w.line(2, "</Fields>");
    }
    w.line(1, "</App>");
    w.line(1, "<Environment>");
    w.line(1, "</Environment>");
    w.line(1, "<Memory>");
    w.element(2, "TotalPhysical", allocatedBytes());
    w.line(1, "</Memory>");
    w.line(2, "</Configuration>");
    w.line(0, "</Header>");
}

// Reads the log's members directly and does not check for null, so the log must exist and stay
// unchanged during the call.
std::string XmlDebugLogSerializer::toXml(const Corvex_Debug* log) const
{
    ReportWriter w;
    w.line(0, "<?xml version=\"1.0\"?>");
    // The stylesheet instruction has to stand before the root element; with no stylesheet set it
    // is left out.
    if (!_stylesheet.empty())
        w.line(0, "<?xml-stylesheet type=\"text/xsl\" href=\"" + escapeXml(_stylesheet) + "\" ?>");
    w.line(0, "<DebugLog>");
    writeHeader(w, log);
    w.line(0, "<Timers>");
    for (const auto& [name, timer] : log->_timers) {
        w.line(1, "<Timer>");
        w.element(2, "Name", timer->Name);
        w.element(2, "Calls", intToText(timer->Calls));
        w.element(2, "Time", intToText(timer->TotalTime));
        w.line(1, "</Timer>");
    }
    w.line(0, "</Timers>");
    w.line(0, "<Entries>");
    for (const Ref<DebugLogEntry>& entry : log->_entries) {
        w.line(1, "<Entry level=\"" + intToText(entry->Level) + "\">");
        w.element(2, "Time", entry->Time);
        w.element(2, "Message", entry->Message);
        w.line(1, "</Entry>");
    }
    w.line(0, "</Entries>");
    w.line(0, "</DebugLog>");
    // text() returns a reference, so without the move the whole report would be copied.
    return std::move(w.text());
}

void XmlDebugLogSerializer::saveToFile(Corvex_Debug* log, const std::string& path)
{
    if (!log)
        return;
    // Opened before the report is built, so a path that cannot be opened costs no formatting; the
    // caller gets no sign of the failure.
    Ref<Stream> out = writeStream(path);
    if (!out)
        return;
    out->writeString(toXml(log));
    out->close();
}

} // namespace vt
