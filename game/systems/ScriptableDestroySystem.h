#pragma once
// ScriptableDestroySystem: runs scripted entities' handlers for the entity
// events: destroyed, damaged, stomped.

#include "game/systems/ScriptableEventSystem.h"

namespace kestrix {

class ScriptableDestroySystem : public ScriptableEventSystem
{
    VT_CLASS(ScriptableDestroySystem, ScriptableEventSystem)
public:
    void addListeners() override;
};

} // namespace kestrix
