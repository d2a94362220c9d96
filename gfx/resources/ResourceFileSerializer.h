#pragma once
// ResourceFileSerializer: reads one resource file into definitions. Each
// concrete reader names the file extensions it reads in its class metadata
// "extensions"; the manager picks the first registered reader whose list
// holds a file's extension.

#include "gfx/resources/ResourceDefinition.h"

namespace vt {

class ResourceFileSerializer : public Object
{
    VT_CLASS(ResourceFileSerializer, Object)
public:
    [[nodiscard]] virtual std::string getFilename() const { return _fileName; }
    /// The definitions in file order; the first call reads the file.
    virtual const std::vector<Ref<ResourceDefinition>>& getResources();
    /// Reads the file and marks it read.
    virtual void loadResources();
    /// Stores the file name; reads nothing.
    virtual void init(const std::string& fileName) { _fileName = fileName; }

    std::vector<Ref<ResourceDefinition>> _definitions;
    std::string _fileName;
    uint8_t _isLoaded = 0;

protected:
    virtual void _add(const Ref<ResourceDefinition>& definition);
    /// Parses _fileName, handing each entry to _add.
    virtual void _loadResources() = 0;
};

} // namespace vt
