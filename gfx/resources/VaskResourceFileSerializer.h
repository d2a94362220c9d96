#pragma once
// VaskResourceFileSerializer: reads Vask resource files ("vask").
//
//   [resources] {
//       namespace = game.enemies;    // full names are namespace + "." + name
//       default_type = image;        // for entries that give no "type"
//       include = common.vask;       // or include* = a; include* = b;
//       [t:res, n:bat] { file = bat.png; frame_width = 16; [block] { a = 1; } }
//   }
//
// Only the first non-array "resources" group is read. Included files are
// read first, so their definitions come before the file's own. Include and
// resource paths are relative to the directory of the top file, also inside
// included files. An entry without "file" loads the resource file itself.
// A file that includes itself, directly or through others, fails with
// "Resource file includes itself: " + its path.

#include "gfx/resources/ResourceFileSerializer.h"

namespace vt {

class VaskGroup;

class VaskResourceFileSerializer : public ResourceFileSerializer
{
    VT_CLASS(VaskResourceFileSerializer, ResourceFileSerializer)
protected:
    void _loadResources() override;
    /// Reads one document and hands its entries over; a file that cannot
    /// be read or has no "resources" group adds nothing, and says so.
    virtual void _loadFromFile(const std::string& path);
    /// Null: nothing; a text: that file under the base directory; a list:
    /// each of its texts in order; anything else is ignored.
    virtual void _loadIncludes(const Ref<Object>& include, const std::string& baseDirectory);

private:
    /// The document's "resources" group; Null, said on standard error and in
    /// the debug log, when the file does not open or has none.
    Ref<VaskGroup> readResourcesGroup(const std::string& path) const;

    /// The files being read, outermost first, to catch include cycles.
    std::vector<std::string> _reading;
};

} // namespace vt
