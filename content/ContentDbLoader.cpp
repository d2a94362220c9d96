/*
 * Finds the readers registered for a base class and hands each file to those that accept its name.
 * Templates go to every accepting reader, while component schemas and entity instances go to the
 * first one alone, so registration order matters there.
 */
#include "content/ContentDbLoader.h"

#include "content/ContentDb.h"
#include "platform/zip/ZipArchive.h"

namespace vt {

// A new object of every class derived directly from the named one, in
// registration order, that is a T.
template <class T>
static std::vector<Ref<T>> readersDerivedFrom(const char* baseName)
{
    // Readers are created afresh on each call, so nothing a reader keeps in itself lasts from one
    // file to the next.
    std::vector<Ref<T>> readers;
    const Class* base = Class::forName(baseName);
    if (!base)
        return readers;
    for (const Class* c : base->getSubclasses()) {
        if (Ref<T> reader = cast<T>(c->create()))
            readers.push_back(reader);
    }
    return readers;
}

void ContentDbLoader::LoadTemplateFromFile(ContentDb* db, const std::string& fileName)
{
    _LoadTemplate(db, fileName, nullptr);
}

void ContentDbLoader::LoadTemplateFromArchive(ContentDb* db, ZipArchive* archive,
                                              const std::string& entryName)
{
    _LoadTemplate(db, entryName, archive);
}

void ContentDbLoader::_LoadTemplate(ContentDb* db, const std::string& fileName, ZipArchive* archive)
{
    for (const Ref<ContentDbSerializer>& reader :
         readersDerivedFrom<ContentDbSerializer>("ContentDbSerializer")) {
        if (!reader->CanLoad(fileName))
            continue;
        Ref<Object> source = box(fileName);
        // Extracted inside the loop so that each accepting reader gets its own stream, not one an
        // earlier reader has already read through.
        if (archive)
            source = archive->extractToStream(fileName, "", true);
        reader->Load(db, source);
    }
}

std::optional<std::vector<Ref<ComponentSchema>>>
ContentDbLoader::loadComponentSchema(const std::string& fileName)
{
    for (const Ref<ComponentSchemaSerializer>& reader :
         readersDerivedFrom<ComponentSchemaSerializer>("ComponentSchemaSerializer")) {
        // The first acceptance settles it: if that reader returns nullopt because the file cannot
        // be read, no later reader is tried.
        if (reader->canLoad(fileName))
            return reader->loadComponentSchema(fileName);
    }
    return std::nullopt;
}

std::vector<Ref<EntityTemplate>> ContentDbLoader::loadEntityTemplates(ContentDb* db,
                                                                      const std::string& fileName)
{
    for (const Ref<ContentDbSerializer>& reader :
         readersDerivedFrom<ContentDbSerializer>("ContentDbSerializer")) {
        if (!reader->CanLoad(fileName))
            continue;
        std::vector<Ref<EntityTemplate>> entities = reader->loadEntities(db, box(fileName));
        // Runs before the entities are handed back, so a failed build reaches the caller instead
        // of the list.
        db->buildTemplates();
        return entities;
    }
    return {};
}

} // namespace vt
