// Bytes cut into reads at points the input itself chooses, through the
// per-connection frame assembler and the message reader, packed bodies too.
#include "FuzzInput.h"
#include "net/FrameBuffer.h"
#include "net/MessageIn.h"
#include "net/Register.h"

#include <algorithm>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (vt::registerNetTypes(), true);
    (void)registered;
    if (size < 1)
        return 0;
    // The first byte picks the read size: 1 to 64 bytes a read.
    const size_t chunk = size_t(data[0] % 64) + 1;
    vt::FrameBuffer frames;
    try {
        for (size_t at = 1; at < size; at += chunk) {
            frames.append(data + at, std::min(chunk, size - at));
            while (frames.hasFrame()) {
                vt::Ref<vt::MessageIn> message = frames.next();
                if (!message)
                    break;
                const int body = message->getBodySize();
                (void)message->ReadString(0, -1);
                (void)message->ReadInt(body - 4);
                (void)message->ReadShort(body + 7);
                (void)message->ReadByte(-1);
            }
        }
    } catch (const std::exception&) {
        // A malformed frame is refused: a clear failure, the stream closed.
    }
    return 0;
}
