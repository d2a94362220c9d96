#pragma once
// Start-up registration of the game services and scripting classes.

namespace vt {

/// Registers every class of this library after the libraries below it.
void registerScriptingTypes();

} // namespace vt
