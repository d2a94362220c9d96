#pragma once
// ResourceDefinition: one entry of a resource file: its name, namespace,
// file, type, plain fields and named blocks of fields. A file reader fills
// it; the resource made from it reads its settings here.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <map>
#include <string>
#include <vector>

namespace vt {

class ResourceDefinition : public Object
{
    VT_CLASS(ResourceDefinition, Object)
public:
    using Fields = std::map<std::string, std::string>;

    [[nodiscard]] virtual std::string getName() const { return _name; }
    /// namespace + "." + name ("." + name without a namespace).
    [[nodiscard]] virtual std::string getFullName() const { return _namespace + "." + _name; }
    [[nodiscard]] virtual std::string getType() const { return _resourceType; }
    [[nodiscard]] virtual std::string getFileName() const { return _fileName; }
    /// Stores a plain field; a later value replaces an earlier one.
    virtual void addField(const std::string& name, const std::string& value);
    /// The field's value, or `fallback` when there is none.
    [[nodiscard]] virtual std::string getField(const std::string& name,
                                               const std::string& fallback) const;
    /// The named block of fields; Null when there is none.
    [[nodiscard]] virtual const Fields* getData(const std::string& name) const;
    /// The names of every block, in key order; the argument is not used.
    [[nodiscard]] virtual std::vector<std::string> getDataFields(const std::string& name) const;
    /// Where the entry was read: the resource file and the line its group
    /// begins on ("" and 0 for a definition made in code).
    void setSource(const std::string& file, int line);
    /// "resource file F, line L", or "" without a file: for messages that
    /// say where bad data stands.
    [[nodiscard]] std::string describeSource() const;

    std::string _name;
    std::string _namespace;
    std::string _fileName;
    std::string _resourceType;
    Fields _details;
    std::map<std::string, Fields> _data;
    std::string _sourceFile;
    int _sourceLine = 0;
};

} // namespace vt
