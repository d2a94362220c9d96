#pragma once
// Start-up of the Lisp interpreter library.

namespace vt {

/// Registers the platform's types, the core library built into the executable
/// ("site-lisp/library.lisp", read through "incbin::") and the interpreter's
/// classes. Call before making an interpreter; calling again does nothing new.
void registerLispTypes();

} // namespace vt
