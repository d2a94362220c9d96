/*
 * Builds the account of a failed read in steps: the thrower gives the part and the byte figures,
 * callers on the way out add owners and the file, and describe turns it all into one sentence
 * worded for the kind of failure.
 */
#include "gfx/tilemap/TileReadException.h"

#include "platform/text/Text.h"

#include <utility>

namespace vt {

TileReadException::TileReadException(std::string part, int64_t at, int64_t bytes, int64_t end,
                                     bool negative)
    : _part(std::move(part)), _at(at), _bytes(bytes), _end(end), _negative(negative)
{
}

TileReadException TileReadException::endsInside(std::string part, int64_t end)
{
    // The byte count 0 is never printed: describe tests _unsized before it reaches the wording
    // that gives counts.
    TileReadException e(std::move(part), end, 0, end);
    e._unsized = true;
    return e;
}

void TileReadException::within(const std::string& owner)
{
    // "the key" within "meta entry 2 of 3" becomes "the key of meta entry 2 of 3".
    _part += " of " + owner;
}

std::string TileReadException::describe() const
{
    const std::string file = _file.empty() ? "the stream" : "the file " + _file;
    if (_negative)
        return file + " gives " + _part + " (from byte " + intToText(_at) +
               ") a negative length, " + intToText(_bytes);
    if (_unsized)
        return file + " ends at byte " + intToText(_end) + ", inside " + _part +
               ", before the document is closed";
    if (_end == 0)
        return file + " is empty (" + _part + " expected from byte 0)";
    const std::string bytes = _bytes == 1 ? "1 byte" : intToText(_bytes) + " bytes";
    return file + " ends at byte " + intToText(_end) + ", inside " + _part + " (" + bytes +
           " expected from byte " + intToText(_at) + ")";
}

} // namespace vt
