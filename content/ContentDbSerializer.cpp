/*
 * Turns a reader's source into a stream: a stream is used as given, other objects through their
 * text.
 */
#include "content/ContentDbSerializer.h"

namespace vt {

Ref<Stream> ContentDbSerializer::_openFile(const Ref<Object>& source)
{
    Ref<Stream> stream = cast<Stream>(source);
    if (!stream && source)
        stream = readStream(textOf(source));
    if (stream && stream->pos() == -1) {
        stream->close();
        return nullptr;
    }
    return stream;
}

} // namespace vt
