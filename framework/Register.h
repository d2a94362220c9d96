#pragma once
// Start-up registration of the framework core's classes.

namespace vt {

/// Registers the platform's and the framework core's classes, in order.
/// Safe to call more than once.
void registerFrameworkTypes();

/// Registers File_Util, FileInformation, AssemblyInfo and the debug-log
/// classes. Safe to call more than once.
void registerFrameworkUtilTypes();

} // namespace vt
