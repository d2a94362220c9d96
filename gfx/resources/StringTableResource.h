#pragma once
// StringTable and StringTableResource ("stringtable").
//
// A table comes from a file of "key = value" lines (both trimmed; the key
// is the text before the first "="; a line without "=" is stored under the
// empty key; later lines replace earlier ones), or, for an entry without a
// file name, from the definition's plain fields.

#include "gfx/resources/BaseResource.h"

namespace vt {

class StringTable : public Object
{
    VT_CLASS(StringTable, Object)
public:
    /// "" when absent.
    [[nodiscard]] std::string get(const std::string& key) const;
    StringTable* set(const std::string& key, const std::string& value);

    std::map<std::string, std::string> _strings;
};

class StringTableResource : public BaseResource
{
    VT_CLASS(StringTableResource, BaseResource)
public:
    Ref<StringTable> _table;

protected:
    void _load() override;
    void _free() override { _table = nullptr; }
    Ref<Object> _get() override { return _table; }
    void _loadDefinition() override {}
    virtual void _loadFromFile();
    virtual void _loadFromDefinition();
};

} // namespace vt
