/*
 * Keeps, for each hook id, a chain of functions ordered by priority, and runs a value through it.
 * Each function receives what the one before returned, and the last result goes back to the
 * caller. An entry is identified by its function and context together, so one function may be
 * hooked several times with different contexts. Nothing here locks the shared map.
 */
#include "platform/Hooks.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace vt {

namespace {

struct HookEntry
{
    HookFunction fn;
    // A plain pointer that keeps nothing alive: the context must outlive its entry.
    Object* context;
    int priority;
    bool removed = false;
};

struct HookChain
{
    std::string description;
    std::vector<std::shared_ptr<HookEntry>> entries; // sorted: priority desc, then order added
};

std::map<int, HookChain>& chains()
{
    static std::map<int, HookChain> all;
    return all;
}

int& nextHookId()
{
    static int next = 1;
    return next;
}

} // namespace

int allocHook(const std::string& description)
{
    int id = nextHookId()++;
    chains()[id].description = description;
    return id;
}

void addHook(int hookId, HookFunction fn, int priority, Object* context)
{
    // A repeated add is ignored even with a new priority; remove the entry first to move it.
    if (!fn || hasHook(hookId, fn, context))
        return;
    auto& entries = chains()[hookId].entries;
    auto entry = std::make_shared<HookEntry>(HookEntry{fn, context, priority});
    // Stops at the first lower priority: with 10, 5, 5 in the chain, a 7 goes before the first 5
    // and another 5 goes last.
    auto pos = std::find_if(entries.begin(), entries.end(),
                            [&](const auto& e) { return e->priority < priority; });
    entries.insert(pos, std::move(entry));
}

void removeHook(int hookId, HookFunction fn, Object* context)
{
    auto it = chains().find(hookId);
    if (it == chains().end())
        return;
    auto& entries = it->second.entries;
    for (auto e = entries.begin(); e != entries.end(); ++e) {
        if ((*e)->fn == fn && (*e)->context == context) {
            (*e)->removed = true;
            // Erasing does not reach a snapshot already being run; the flag on the shared entry
            // does.
            entries.erase(e);
            return;
        }
    }
}

bool hasHook(int hookId, HookFunction fn, Object* context)
{
    auto it = chains().find(hookId);
    if (it == chains().end())
        return false;
    for (const auto& e : it->second.entries)
        if (e->fn == fn && e->context == context)
            return true;
    return false;
}

Ref<Object> runHook(int hookId, Ref<Object> data)
{
    auto it = chains().find(hookId);
    if (it == chains().end() || it->second.entries.empty())
        return data;
    // A snapshot keeps the run stable while functions add or remove hooks.
    std::vector<std::shared_ptr<HookEntry>> snapshot = it->second.entries;
    // Functions added during the run are not in the snapshot and wait for the next one.
    for (const auto& e : snapshot) {
        if (e->removed)
            continue;
        data = e->fn(hookId, data, e->context);
    }
    return data;
}

int emitEventHook()
{
    static int id = allocHook("emit-event");
    return id;
}

} // namespace vt
