#pragma once
// VaskFile: a Vask document read into groups, answering dotted query
// paths and searches by meta values.
//
// The reader is byte-oriented and reports no errors: every byte has a
// rule, and data files rely on those rules, quirks included (see
// VaskFile.cpp). Groups not closed before the end of the input are given
// up; stray text between groups is ignored.

#include "content/VaskGroup.h"
#include "platform/stream/Stream.h"

namespace vt {

class VaskFile : public Object
{
    VT_CLASS(VaskFile, Object)
public:
    /// The top-level groups in file order.
    [[nodiscard]] const std::vector<Ref<VaskGroup>>& getGroups() const noexcept { return m_Groups; }
    /// True when the text reads as an integer of at least 1, or is "true"
    /// in any letter case.
    bool QueryBool(const std::string& path);
    int QueryInt(const std::string& path);
    float QueryFloat(const std::string& path);
    /// query as text; "" when the answer is no text.
    std::string queryString(const std::string& path);
    /// The first element names a top-level group (getGroup with its offset),
    /// the rest is that group's Query. A one-element path answers Null.
    /// Answers are cached per path until resetCache.
    Ref<Object> query(const std::string& path);
    void resetCache() { m_QueryCache.clear(); }
    /// The top-level groups, in file order, whose meta values equal every
    /// 'key:value' of criteria written in brackets ("[t:template]").
    /// Empty when none matches or the criteria hold no "[".
    [[nodiscard]] std::vector<Ref<VaskGroup>> getNodes(const std::string& criteria) const;
    /// The first top-level group of that identifier that is no array group;
    /// an array group only as the offset-th of its identifier (offset >= 0).
    [[nodiscard]] Ref<VaskGroup> getGroup(const std::string& name, int offset) const;

    /// 'a.b.c' -> 'a.b'; "" for one element.
    static std::string _getGroupName(const std::string& path);
    /// 'a.b.c' -> 'c'.
    static std::string _getFieldName(const std::string& path);

    /// Reads a document from a stream, or from a URL or file path. A text
    /// that opens no stream is read as the document itself and gives Null
    /// when it holds no group. Fails with "Unable to load VaskFile" for Null;
    /// any other object gives an empty file.
    static Ref<VaskFile> Load(const Ref<Object>& source);
    static Ref<VaskFile> Load(const std::string& source);
    static Ref<VaskFile> Load(const char* source) { return Load(std::string(source)); }
    /// Every remaining line, each followed by a newline, then a NUL character.
    static std::string readAll(Stream& stream);
    /// The bytes up to the first double quote not preceded by a backslash
    /// (consumed, not kept), or to the end.
    static std::string readString(Stream& stream);

    /// Reads the text as a document (one byte per character).
    void loadFromString(const std::string& text);
    /// Reads groups until the end of the stream; fails with "Attempted to
    /// read from null stream" for Null.
    void loadFromStream(const Ref<Stream>& stream);
    /// Adds a field to the group the path names ('group.field'), making a
    /// top-level group when there is none. Fails with "Cannot set value for
    /// entire group '<path>'" when the path answers a group. The query cache
    /// is left as it is.
    void setValue(const std::string& path, const Ref<Object>& value);
    void setValue(const std::string& path, const std::string& value);
    /// Appends a group that is not Null.
    void addGroup(const Ref<VaskGroup>& group);
    /// The line of the top-level group that the input ended inside, which
    /// was given up with everything in it; 0 when every group closed.
    [[nodiscard]] int getGivenUpLine() const noexcept { return _givenUpLine; }
    /// The lines (a last one without its newline counted) and the bytes of
    /// the input read last.
    [[nodiscard]] int getLineCount() const noexcept { return _lineCount; }
    [[nodiscard]] int64_t getByteCount() const noexcept { return _byteCount; }

    int32_t _pos = 0;
    std::string _buffer;
    std::vector<Ref<VaskGroup>> m_Groups;
    std::map<std::string, Ref<Object>> m_QueryCache;

private:
    int _givenUpLine = 0;
    int _lineCount = 0;
    int64_t _byteCount = 0;
};

} // namespace vt
