/*
 * Answers requests for the zip protocol by having ZipHelper extract the entry into memory and
 * wrapping it in a stream that passes reads and seeks on but throws on every write.
 */
#include "content/ZipFileStreamFactory.h"

#include "content/ZipHelper.h"

#include <mutex>

namespace vt {

static const char* const NO_WRITING = "The zip:: protocol does not support writing";

namespace {

// An extracted entry, readable and seekable, refusing every write.
class ReadOnlyStream : public Stream
{
public:
    explicit ReadOnlyStream(Ref<Stream> inner) : _inner(std::move(inner)) {}
    size_t read(void* buffer, size_t n) override { return _inner->read(buffer, n); }
    size_t write(const void*, size_t) override { throw Exception(NO_WRITING); }
    int64_t pos() const override { return _inner->pos(); }
    int64_t size() const override { return _inner->size(); }
    bool seek(int64_t position) override { return _inner->seek(position); }
    void close() override { _inner->close(); }

private:
    Ref<Stream> _inner;
};

} // namespace

Ref<Stream> ZipFileStreamFactory::CreateStream(const std::string&, const std::string& protocol,
                                               const std::string& path, bool readable,
                                               bool writeable)
{
    if (protocol != "zip")
        return nullptr;
    // Only a write-only request fails here; one for reading and writing gets a stream and fails at
    // its first write.
    if (writeable && !readable)
        throw Exception(NO_WRITING);
    Ref<MemoryStream> entry = ZipHelper::ExtractFileFromFullPath(path);
    if (!entry)
        return nullptr;
    return Ref<Stream>(new ReadOnlyStream(entry));
}

void ZipFileStreamFactory::install()
{
    // Repeated or concurrent calls register one factory; should registering throw, the flag stays
    // unset and the next call tries again.
    static std::once_flag once;
    std::call_once(once,
                   [] { registerStreamFactory(Ref<StreamFactory>(new ZipFileStreamFactory())); });
}

} // namespace vt
