#include "content/ZipHelper.h"

#include "platform/fs/FileSystem.h"
#include "platform/text/Text.h"
#include "platform/zip/ZipArchive.h"

namespace vt {

namespace {

struct ArchivePart
{
    std::string password;
    std::string archive;
};

ArchivePart splitArchivePart(const std::string& path)
{
    size_t sep = path.find("://");
    std::string head = sep == std::string::npos ? path : path.substr(0, sep);
    size_t at = head.find('@');
    // An existing file whose own name holds "@" is taken whole, with no password.
    if (at == std::string::npos || fileType(head) == FileType::File)
        return {"", head};
    // The first "@" after which an existing archive is named separates the
    // password, so both passwords and folders may hold "@".
    for (size_t i = at; i != std::string::npos; i = head.find('@', i + 1)) {
        if (fileType(head.substr(i + 1)) == FileType::File)
            return {head.substr(0, i), head.substr(i + 1)};
    }
    // No candidate was a file, so the same check in ExtractFile turns this archive name down.
    return {head.substr(0, at), head.substr(at + 1)};
}

} // namespace

std::string ZipHelper::_getPassword(const std::string& path)
{
    return splitArchivePart(path).password;
}

std::string ZipHelper::_getZipName(const std::string& path)
{
    return splitArchivePart(path).archive;
}

std::string ZipHelper::_getFileName(const std::string& path)
{
    size_t sep = path.find("://");
    return sep == std::string::npos ? std::string() : path.substr(sep + 3);
}

std::string ZipHelper::hidePassword(const std::string& url)
{
    bool prefixed = startsWith(url, "zip::");
    std::string path = prefixed ? url.substr(5) : url;
    ArchivePart part = splitArchivePart(path);
    if (part.password.empty())
        return url;
    std::string entry = path.find("://") == std::string::npos ? "" : "://" + _getFileName(path);
    return (prefixed ? "zip::" : "") + std::string("***@") + part.archive + entry;
}

Ref<MemoryStream> ZipHelper::ExtractFileFromFullPath(const std::string& path)
{
    ArchivePart part = splitArchivePart(path);
    // The final 1 asks for the entry's name to match in any letter case.
    return ExtractFile(part.archive, _getFileName(path), part.password, 1);
}

std::string ZipHelper::ExtractFileToDiskFromFullPath(const std::string& path,
                                                     const std::string& target)
{
    ArchivePart part = splitArchivePart(path);
    return ExtractFileToDisk(part.archive, _getFileName(path), target, part.password, 1);
}

Ref<MemoryStream> ZipHelper::ExtractFile(const std::string& archive, const std::string& entry,
                                         const std::string& password, int ignoreCase)
{
    if (fileType(archive) != FileType::File)
        return nullptr;
    Ref<ZipArchive> zip = ZipArchive::open(archive);
    if (!zip)
        return nullptr;
    Ref<MemoryStream> stream = zip->extractToStream(entry, password, ignoreCase != 0);
    // Callers read the stream after this close, so it must not depend on the open archive.
    zip->close();
    return stream;
}

std::string ZipHelper::ExtractFileToDisk(const std::string& archive, const std::string& entry,
                                         const std::string& target, const std::string& password,
                                         int ignoreCase)
{
    if (fileType(archive) != FileType::File)
        return "";
    Ref<ZipArchive> zip = ZipArchive::open(archive);
    if (!zip)
        return "";
    // The result is kept so that the archive is closed whether or not the extraction worked.
    bool ok = zip->extractToFile(entry, target, password, ignoreCase != 0);
    zip->close();
    return ok ? target : std::string();
}

} // namespace vt
