#pragma once
// FileResource ("file"): each get() opens a new read-only stream on the
// file (Null when it cannot be opened); the caller owns it.

#include "gfx/resources/BaseResource.h"

namespace vt {

class FileResource : public BaseResource
{
    VT_CLASS(FileResource, BaseResource)
protected:
    void _load() override {}
    void _free() override {}
    Ref<Object> _get() override;
    void _loadDefinition() override {}
};

} // namespace vt
