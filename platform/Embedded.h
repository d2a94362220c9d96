#pragma once
// Data built into the executable: named blocks of bytes registered at
// start-up by the functions that kx_embed_files() generates. "incbin::"
// streams read from here.

#include <cstddef>
#include <string>
#include <string_view>

namespace vt {

struct EmbeddedData
{
    const unsigned char* data = nullptr;
    size_t size = 0;
    explicit operator bool() const noexcept { return data != nullptr; }
    std::string_view view() const noexcept { return {reinterpret_cast<const char*>(data), size}; }
};

void registerEmbedded(const std::string& name, const unsigned char* data, size_t size);
/// The block registered under the name; empty when none.
EmbeddedData findEmbedded(const std::string& name);

} // namespace vt
