#pragma once
// The two kinds of content readers. Readers are found at run time among
// the classes derived directly from these, in registration order, so a
// new file format is added by registering a new subclass.

#include "content/ComponentSchema.h"
#include "content/EntityTemplate.h"
#include "platform/stream/Stream.h"

#include <optional>

namespace vt {

class ContentDb;

/// Reads template files and entity-instance files into a database.
class ContentDbSerializer : public Object
{
    VT_CLASS(ContentDbSerializer, Object)
public:
    /// True when this reader reads files of that name.
    virtual bool CanLoad(const std::string& fileName) = 0;
    /// Registers the templates of `source` (a path, URL or stream).
    virtual int Load(ContentDb* db, const Ref<Object>& source) = 0;
    /// The entity instances of `source`, not registered; empty when it has none.
    virtual std::vector<Ref<EntityTemplate>> loadEntities(ContentDb* db,
                                                          const Ref<Object>& source) = 0;
    virtual void Save(ContentDb* db, const std::string& target) = 0;

    /// The source opened for reading; Null for one that will not open, and
    /// for a stream whose position is -1, which is closed before giving up.
    Ref<Stream> _openFile(const Ref<Object>& source);
};

/// Reads components files.
class ComponentSchemaSerializer : public Object
{
    VT_CLASS(ComponentSchemaSerializer, Object)
public:
    virtual bool canLoad(const std::string& fileName) = 0;
    /// The schemas of the file in file order; nullopt when it cannot be read.
    virtual std::optional<std::vector<Ref<ComponentSchema>>>
    loadComponentSchema(const std::string& fileName) = 0;
};

} // namespace vt
