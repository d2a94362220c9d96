#pragma once
// TileReadException: a binary tile map or tile set that ends (or gives a
// negative length) inside its data, or an XML tile set cut short. It is the
// stream's own read failure, with the same text, so whoever catches that
// still does; it also knows what the reader was reading and where, which the
// reader's callers add to (the record or entry it was in, then the file) on
// its way out, so the line written before the failure can say all of it.

#include "platform/stream/Stream.h"

#include <cstdint>
#include <string>

namespace vt {

class TileReadException : public StreamReadException
{
public:
    /// `part` (for example "the height") needed `bytes` bytes from byte
    /// `at` of a stream of `end` bytes, or has the negative length `bytes`
    /// when `negative`.
    TileReadException(std::string part, int64_t at, int64_t bytes, int64_t end,
                      bool negative = false);
    /// A text document (an XML tile set) whose `end` bytes stop inside
    /// `part` (for example "the element <Tiles>"), where no byte count was
    /// expected.
    static TileReadException endsInside(std::string part, int64_t end);

    /// Names what the part belongs to, innermost first: "meta entry 2 of
    /// 3", then "tile record 4 of 9".
    void within(const std::string& owner);
    /// The file (or URL) the stream read.
    void setFile(const std::string& file) { _file = file; }
    [[nodiscard]] const std::string& getFile() const noexcept { return _file; }

    /// "the file F ends at byte 8, inside the cells (...)": what was
    /// expected and where the file stopped, for a line before the failure.
    [[nodiscard]] std::string describe() const;

private:
    std::string _part;
    std::string _file;
    int64_t _at;
    int64_t _bytes;
    int64_t _end;
    bool _negative;
    bool _unsized = false;
};

} // namespace vt
