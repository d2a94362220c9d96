#pragma once
// Start-up registration of the framework's utility classes: file paths,
// build information and the debug log.

namespace vt {

/// Registers File_Util, FileInformation, AssemblyInfo and the debug-log
/// classes. Safe to call more than once.
void registerFrameworkUtilTypes();

} // namespace vt
