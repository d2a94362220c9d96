#pragma once
// ZipFileStreamFactory: the read-only "zip::" stream protocol.
//
// "zip::[password@]archive://entry" opens the entry as a memory stream
// (see ZipHelper). The stream cannot be written: opening for writing only
// fails at once, and writing to one opened for reading and writing fails
// too, so no bytes are lost unnoticed.

#include "platform/stream/Stream.h"

namespace vt {

class ZipFileStreamFactory : public StreamFactory
{
    VT_CLASS(ZipFileStreamFactory, StreamFactory)
public:
    /// Null unless the protocol is exactly "zip" and the entry extracts.
    /// Fails with "The zip:: protocol does not support writing" when asked
    /// for writing only.
    Ref<Stream> CreateStream(const std::string& url, const std::string& protocol,
                             const std::string& path, bool readable, bool writeable) override;

    /// Creates the factory and registers it with the platform's streams,
    /// once per process.
    static void install();
};

} // namespace vt
