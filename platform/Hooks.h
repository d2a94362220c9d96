#pragma once
// Hook chains: ordered lists of functions run with a value.
//
// A chain runs its functions highest priority first, functions of equal
// priority in the order added; each function receives the previous one's
// result as its data. A function is identified by its pointer and context,
// so adding the same pair twice adds it once. Functions may be added or
// removed while the chain runs: a removed function is not called any more,
// an added one is not called in the run already under way.

#include "platform/Object.h"

#include <string>

namespace vt {

using HookFunction = Ref<Object> (*)(int hookId, const Ref<Object>& data, Object* context);

/// A new hook id; `description` names it in debug output only.
int allocHook(const std::string& description);
void addHook(int hookId, HookFunction fn, int priority, Object* context);
void removeHook(int hookId, HookFunction fn, Object* context);
bool hasHook(int hookId, HookFunction fn, Object* context);
/// Runs the chain; with no functions the data comes back unchanged.
Ref<Object> runHook(int hookId, Ref<Object> data);

/// The chain every platform event is emitted through.
int emitEventHook();

} // namespace vt
