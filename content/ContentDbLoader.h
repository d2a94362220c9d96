#pragma once
// ContentDbLoader: picks the content reader for a file among the
// registered subclasses of ContentDbSerializer and ComponentSchemaSerializer.

#include "content/ContentDbSerializer.h"

namespace vt {

class ZipArchive;

/// Class functions only.
class ContentDbLoader : public Object
{
    VT_CLASS(ContentDbLoader, Object)
public:
    /// Every reader that accepts the file loads its templates.
    static void LoadTemplateFromFile(ContentDb* db, const std::string& fileName);
    /// Every reader that accepts the entry name loads the entry, extracted
    /// without a password and located without regard to case.
    static void LoadTemplateFromArchive(ContentDb* db, ZipArchive* archive,
                                        const std::string& entryName);
    /// The first accepting reader's schemas; nullopt when none accepts.
    static std::optional<std::vector<Ref<ComponentSchema>>>
    loadComponentSchema(const std::string& fileName);
    /// The first accepting reader's entity instances, after which the
    /// database's templates are built again; empty when none accepts.
    static std::vector<Ref<EntityTemplate>> loadEntityTemplates(ContentDb* db,
                                                                const std::string& fileName);
    static void _LoadTemplate(ContentDb* db, const std::string& fileName, ZipArchive* archive);
};

} // namespace vt
