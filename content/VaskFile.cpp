#include "content/VaskFile.h"

#include "framework/VeltrumFramework.h"
#include "platform/Exception.h"
#include "platform/text/Text.h"

#include <cassert>
#include <cstdint>

namespace vt {

// --- Byte input ------------------------------------------------------------------

namespace {

// Reads a stream a block at a time while offering the reader what it
// needs of the stream: one byte at a time, a peek at the next one and a
// step back of one byte.
class ByteInput
{
public:
    explicit ByteInput(Stream& stream) : _stream(stream) {}

    bool atEnd() { return _pos >= _len && !refill(); }
    /// The next byte (0..255); -1 at the end. Every newline passes here
    /// (appendWhile takes none), so the lines are counted as they go.
    int read()
    {
        if (atEnd())
            return -1;
        const int c = _buf[_pos++];
        if (c == '\n') {
            ++_line;
            _lineStart = _start + _pos;
        }
        return c;
    }
    /// The byte after the current one without consuming it; -1 at the end.
    int peek()
    {
        if (atEnd())
            return -1;
        return _buf[_pos];
    }
    /// Appends to `out` the bytes that follow in this block as long as
    /// `plain` holds for them, and answers the last one taken, `last` when
    /// none is: long names and values go in one copy, not a byte at a time.
    int appendWhile(std::string& out, const bool (&plain)[256], int last)
    {
        size_t end = _pos;
        while (end < _len && plain[_buf[end]])
            ++end;
        if (end == _pos)
            return last;
        out.append(reinterpret_cast<const char*>(_buf + _pos), end - _pos);
        _pos = end;
        return _buf[end - 1];
    }
    /// Puts the byte just read back. No rule steps back over a newline, so
    /// the line count stays as it is.
    void stepBack()
    {
        if (_pos == 0)
            return;
        --_pos;
        assert(_buf[_pos] != '\n' && "a step back over a newline would miscount the lines");
    }
    /// Line and column (from 1, a column counting bytes) of the byte read
    /// next.
    [[nodiscard]] std::pair<int, int> position() const
    {
        return {_line, int(_start + _pos - _lineStart) + 1};
    }
    /// The bytes read so far.
    [[nodiscard]] uint64_t offset() const { return _start + _pos; }
    /// The lines read so far, a last one without its newline counted.
    [[nodiscard]] int lines() const { return _line - (offset() == _lineStart ? 1 : 0); }

private:
    bool refill()
    {
        // Keep the last byte so that a step back works across blocks.
        size_t keep = _len > 0 ? 1 : 0;
        if (keep) {
            _start += _len - 1;
            _buf[0] = _buf[_len - 1];
        }
        size_t n = _stream.read(_buf + keep, sizeof _buf - keep);
        _len = keep + n;
        _pos = keep;
        return n > 0;
    }
    Stream& _stream;
    unsigned char _buf[65536];
    size_t _pos = 0;
    size_t _len = 0;
    uint64_t _start = 0;     ///< the input offset of _buf[0]
    uint64_t _lineStart = 0; ///< the offset after the last newline read
    int _line = 1;
};

// --- The byte rules --------------------------------------------------------------
//
// Inside a group every byte has one rule (readGroupByte); data files rely on
// them as they are:
//   [   a child group, or the identifier while there is none, or "[[" a raw
//       block taken verbatim up to "]]"; text in a string
//   ;   ends the field, also in a string;  =  starts the value, never stored
//   "   toggles the string (kept after a backslash);  }  ends the group
//   //  and /* */ are comments outside strings, but the slashes already read
//       into a value stay there
//   *   in a name marks an array field ('tags* = a;')
//   bytes below 32 are dropped; a newline also skips the control bytes after it

// Skips to and including the next newline ("//" comments).
void collapseSingleComment(ByteInput& in)
{
    ScopedDebugTimer timer("VaskFile.collapseSingleComment");
    int c;
    while ((c = in.read()) != -1 && c != '\n') {
    }
}

// Skips to and including the first "*/", then steps back so that the
// closing "/" is read again with "*" as its previous byte.
void collapseMultiComment(ByteInput& in)
{
    ScopedDebugTimer timer("VaskFile.collapseMultiComment");
    int previous = 0;
    int c;
    while ((c = in.read()) != -1) {
        if (previous == '*' && c == '/') {
            in.stepBack();
            return;
        }
        previous = c;
    }
}

// After a newline: skips the bytes of code 30 or less (the reader would
// drop them anyway), stopping in front of the first other byte.
void collapseWhitespace(ByteInput& in)
{
    int c;
    while ((c = in.read()) != -1) {
        if (c > 30) {
            in.stepBack();
            return;
        }
    }
}

// Outside any group: stops in front of the next "[", skipping comments.
void findGroupStart(ByteInput& in)
{
    ScopedDebugTimer timer("VaskFile.findGroupStart");
    int previous = 0;
    int c;
    while ((c = in.read()) != -1) {
        if (c == '[') {
            in.stepBack();
            return;
        }
        if (c == '/' && previous == '/') {
            collapseSingleComment(in);
            previous = 0;
        } else if (c == '*' && previous == '/') {
            collapseMultiComment(in);
            previous = '*';
        } else {
            previous = c;
        }
    }
}

// After "[": the text up to "]" (consumed) is the identifier, verbatim;
// a trailing "*" makes an array group and every "*" goes.
void readGroupIdentifier(ByteInput& in, VaskGroup& group)
{
    ScopedDebugTimer timer("VaskFile.readGroupIdentifier");
    std::string text;
    int c;
    while ((c = in.read()) != -1 && c != ']')
        text += char(c);
    if (!text.empty() && text.back() == '*') {
        group.m_IsArray = 1;
        text = replaceAll(text, "*", "");
    }
    group.SetIdentifier(text);
}

// After "[[": everything up to the first "]]" (consumed, not kept).
std::string readScriptSource(ByteInput& in)
{
    std::string text;
    int c;
    while ((c = in.read()) != -1) {
        if (c == ']' && in.peek() == ']') {
            in.read();
            break;
        }
        text += char(c);
    }
    return text;
}

// The bytes readGroupByte only adds to the name or value being read.
struct PlainBytes
{
    bool table[256] = {};
    PlainBytes()
    {
        for (int c = 32; c < 256; ++c)
            table[c] = true;
        for (unsigned char c : std::string_view("[/*;=\"{}"))
            table[c] = false;
    }
};
const PlainBytes kPlain;

// The field at ";": "child:field" names go into that child group.
void storeField(VaskGroup& group, const std::string& rawName, const std::string& rawValue,
                bool isArray)
{
    std::string name = trim(rawName);
    size_t colon = name.find(':');
    if (colon == std::string::npos) {
        group.AddField(name, group.makeText(trim(rawValue)), isArray);
        return;
    }
    std::string value = trim(rawValue);
    std::string childName = name.substr(0, colon);
    Ref<VaskGroup> child = group.GetChild(childName, -1);
    if (!child) {
        child = VaskGroup::make(group.arena());
        child->SetIdentifier(childName);
        group.AddChild(child);
    }
    child->AddField(name.substr(colon + 1), value, isArray);
}

struct GroupState
{
    std::string name;
    std::string value;
    bool readingValue = false;
    bool inString = false;
    bool arrayField = false;

    std::string& buffer() { return readingValue ? value : name; }
    void endField()
    {
        name.clear();
        value.clear();
        readingValue = inString = arrayField = false;
    }
};

/// What a byte inside a group did to the nesting.
enum class GroupStep
{
    NONE,       ///< nothing: the group goes on
    OPEN_CHILD, ///< a child group starts at the "[" stepped back over
    CLOSE       ///< the group ends
};

// One byte inside a group. `current` and `previous` follow every byte read;
// the comment rules rewrite them as the format has always done.
GroupStep readGroupByte(ByteInput& in, VaskGroup& group, GroupState& st, int& current, int previous)
{
    switch (current) {
    case '[':
        if (st.inString) {
            st.value += '[';
        } else if (in.peek() == '[') {
            in.read();
            st.value = readScriptSource(in);
        } else if (group.Identifier.empty()) {
            readGroupIdentifier(in, group);
        } else {
            in.stepBack();
            return GroupStep::OPEN_CHILD;
        }
        return GroupStep::NONE;
    case '/':
        if (!st.inString && previous == '/') {
            collapseSingleComment(in);
            current = 0;
        } else if (st.readingValue) {
            st.value += '/';
        }
        return GroupStep::NONE;
    case '*':
        if (st.inString) {
            st.value += '*';
        } else if (previous == '/') {
            collapseMultiComment(in);
            current = '*';
        } else if (st.readingValue) {
            st.value += '*';
        } else {
            st.arrayField = true;
        }
        return GroupStep::NONE;
    case ';':
        storeField(group, st.name, st.value, st.arrayField);
        st.endField();
        return GroupStep::NONE;
    case '=':
        st.readingValue = true;
        return GroupStep::NONE;
    case '"':
        if (previous == '\\')
            st.buffer() += '"';
        else
            st.inString = !st.inString;
        return GroupStep::NONE;
    case '{':
        if (st.readingValue || st.inString)
            st.value += '{';
        return GroupStep::NONE;
    case '}':
        if (!st.inString)
            return GroupStep::CLOSE;
        st.value += '}';
        return GroupStep::NONE;
    case '\n':
        collapseWhitespace(in);
        return GroupStep::NONE;
    default:
        if (current >= 32) {
            std::string& buffer = st.buffer();
            buffer += char(current);
            current = in.appendWhile(buffer, kPlain.table, current);
        }
        return GroupStep::NONE;
    }
}

// One group from its "[" (the byte read next) to its "}"; Null when the
// input ends first, which gives up every group around it too. Groups nest
// without limit in outside input, so the open ones are kept on a stack of
// their own.
Ref<VaskGroup> readGroup(ByteInput& in, VaskArena* arena)
{
    ScopedDebugTimer timer("VaskFile.readGroup");
    struct Open
    {
        Open(VaskArena* arena, std::pair<int, int> at) : group(VaskGroup::make(arena))
        {
            group->setPosition(at.first, at.second);
        }
        Ref<VaskGroup> group;
        GroupState st;
        int current = 0;
    };
    std::vector<Open> open;
    open.emplace_back(arena, in.position());
    while (!in.atEnd()) {
        Open& top = open.back();
        int previous = top.current;
        top.current = in.read();
        switch (readGroupByte(in, *top.group, top.st, top.current, previous)) {
        case GroupStep::NONE:
            break;
        case GroupStep::OPEN_CHILD:
            open.emplace_back(arena, in.position());
            break;
        case GroupStep::CLOSE: {
            Ref<VaskGroup> done = std::move(top.group);
            open.pop_back();
            if (open.empty())
                return done;
            open.back().group->AddChild(done);
            break;
        }
        }
    }
    return nullptr;
}

} // namespace

// --- Loading ---------------------------------------------------------------------

void VaskFile::loadFromStream(const Ref<Stream>& stream)
{
    if (!stream)
        throw Exception("Attempted to read from null stream");
    ByteInput in(*stream);
    // The document's tree in one arena; until the reader is done, no one
    // else can reach it.
    struct ArenaHold
    {
        VaskArena* arena = VaskArena::create();
        ArenaHold() { arena->setExclusive(true); }
        ~ArenaHold()
        {
            arena->setExclusive(false);
            arena->drop();
        }
    } hold;
    while (!in.atEnd()) {
        findGroupStart(in);
        if (in.atEnd())
            break;
        const int line = in.position().first;
        Ref<VaskGroup> group = readGroup(in, hold.arena);
        if (!group)
            _givenUpLine = line;
        ScopedDebugTimer timer("VaskFile.addGroup");
        addGroup(group);
    }
    _lineCount = in.lines();
    _byteCount = int64_t(in.offset());
}

void VaskFile::loadFromString(const std::string& text)
{
    Ref<Stream> stream(
        new ByteViewStream(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
    loadFromStream(stream);
}

void VaskFile::addGroup(const Ref<VaskGroup>& group)
{
    if (group)
        m_Groups.push_back(group);
}

static Ref<VaskFile> loadOpenStream(const Ref<Stream>& stream)
{
    Ref<VaskFile> file(new VaskFile());
    file->loadFromStream(stream);
    stream->close();
    return file;
}

Ref<VaskFile> VaskFile::Load(const std::string& source)
{
    if (Ref<Stream> stream = readStream(source))
        return loadOpenStream(stream);
    Ref<VaskFile> file(new VaskFile());
    file->loadFromString(source);
    return file->m_Groups.empty() ? nullptr : file;
}

Ref<VaskFile> VaskFile::Load(const Ref<Object>& source)
{
    if (!source)
        throw Exception("Unable to load VaskFile");
    if (Ref<Stream> stream = cast<Stream>(source))
        return loadOpenStream(stream);
    if (auto* text = dynamic_cast<StringObject*>(source.get()))
        return Load(text->text());
    return Ref<VaskFile>(new VaskFile());
}

std::string VaskFile::readAll(Stream& stream)
{
    return readTerminatedLines(stream);
}

std::string VaskFile::readString(Stream& stream)
{
    std::string text;
    char c;
    while (stream.read(&c, 1) == 1) {
        if (c == '"' && (text.empty() || text.back() != '\\'))
            break;
        text += c;
    }
    return text;
}

// --- Lookups ---------------------------------------------------------------------

Ref<VaskGroup> VaskFile::getGroup(const std::string& name, int offset) const
{
    int arraysSeen = 0;
    for (const Ref<VaskGroup>& group : m_Groups) {
        if (group->Identifier != name)
            continue;
        if (!group->isArrayGroup())
            return group;
        if (offset >= 0 && arraysSeen == offset)
            return group;
        ++arraysSeen;
    }
    return nullptr;
}

Ref<Object> VaskFile::query(const std::string& path)
{
    if (path.empty())
        return nullptr;
    auto cached = m_QueryCache.find(path);
    if (cached != m_QueryCache.end())
        return cached->second;
    std::vector<std::string> parts = split(path, ".");
    Ref<Object> answer;
    Ref<VaskGroup> group =
        getGroup(VaskFile_Util::GetName(parts[0]), VaskFile_Util::GetOffset(parts[0]));
    if (group)
        answer = group->Query(VaskFile_Util::AssembleQuery(parts));
    m_QueryCache[path] = answer;
    return answer;
}

std::string VaskFile::queryString(const std::string& path)
{
    Ref<Object> value = query(path);
    return dynamic_cast<StringObject*>(value.get()) ? textOf(value) : std::string();
}

int VaskFile::QueryInt(const std::string& path)
{
    return int(textToInt(queryString(path)));
}

float VaskFile::QueryFloat(const std::string& path)
{
    return float(textToFloat(queryString(path)));
}

bool VaskFile::QueryBool(const std::string& path)
{
    std::string text = queryString(path);
    return textToInt(text) >= 1 || toLower(text) == "true";
}

std::vector<Ref<VaskGroup>> VaskFile::getNodes(const std::string& criteria) const
{
    std::vector<Ref<VaskGroup>> found;
    if (criteria.find('[') == std::string::npos)
        return found;
    std::string inner = criteria.size() >= 2 ? criteria.substr(1, criteria.size() - 2) : "";
    std::vector<std::pair<std::string, std::string>> wanted;
    for (const std::string& part : split(inner, ",")) {
        size_t colon = part.find(':');
        // As in meta identifiers, a part without ":" carries no key.
        if (colon != std::string::npos)
            wanted.emplace_back(toLower(trim(part.substr(0, colon))), trim(part.substr(colon + 1)));
    }
    for (const Ref<VaskGroup>& group : m_Groups) {
        bool all = true;
        for (const auto& [key, value] : wanted)
            all = all && group->GetMeta(key) == value;
        if (all)
            found.push_back(group);
    }
    return found;
}

std::string VaskFile::_getGroupName(const std::string& path)
{
    std::vector<std::string> parts = split(path, ".");
    parts.pop_back();
    return join(parts, ".");
}

std::string VaskFile::_getFieldName(const std::string& path)
{
    return split(path, ".").back();
}

void VaskFile::setValue(const std::string& path, const Ref<Object>& value)
{
    if (dynamic_cast<VaskGroup*>(query(path).get()))
        throw Exception("Cannot set value for entire group '" + path + "'");
    std::string groupName = _getGroupName(path);
    Ref<VaskGroup> group = getGroup(groupName, -1);
    if (!group) {
        group = Ref<VaskGroup>(new VaskGroup());
        group->SetIdentifier(groupName);
        addGroup(group);
    }
    group->AddField(_getFieldName(path), value, false);
}

void VaskFile::setValue(const std::string& path, const std::string& value)
{
    setValue(path, box(value));
}

} // namespace vt
