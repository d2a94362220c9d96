/*
 * Holds the state common to services: a running flag and three priorities of one byte each. start
 * and stop change the flag and then call the subclass's callback. The priority setters run a
 * shared hook, on which a kernel re-sorts its lists with the comparators defined here.
 */
#include "framework/GameService.h"

#include "platform/Hooks.h"

namespace vt {

GameService::GameService()
{
    // In a constructor a virtual call stays in this class, so a subclass's override of init does
    // not run here.
    init();
}

void GameService::init()
{
    _canKill = 1;
    _priority = 127;
    _renderPriority = 127;
    _updatePriority = 127;
}

void GameService::start()
{
    // Set before the callback, so isRunning is already true inside onResume.
    _isRunning = 1;
    onResume();
}

void GameService::stop()
{
    _isRunning = 0;
    onSuspend();
}

int priorityChangeHook()
{
    static int id = allocHook("service-priority-change");
    return id;
}

void GameService::_setPriority(uint8_t priority)
{
    // All three change before the single hook run, so the lists are sorted once, by the new
    // values.
    _priority = _updatePriority = _renderPriority = priority;
    runHook(priorityChangeHook(), Ref<Object>(this));
}

void GameService::_setUpdatePriority(uint8_t priority)
{
    _updatePriority = priority;
    runHook(priorityChangeHook(), Ref<Object>(this));
}

void GameService::_setRenderPriority(uint8_t priority)
{
    _renderPriority = priority;
    runHook(priorityChangeHook(), Ref<Object>(this));
}

static int compareBytes(uint8_t a, uint8_t b)
{
    return a > b ? 1 : (a < b ? -1 : 0);
}

int GameService::compare(const Object* other) const
{
    auto* s = dynamic_cast<const GameService*>(other);
    return s ? compareBytes(_priority, s->_priority) : Object::compare(other);
}

template <int (GameService::*Value)() const>
static int compareBy(Object* a, Object* b)
{
    auto* x = dynamic_cast<GameService*>(a);
    auto* y = dynamic_cast<GameService*>(b);
    if (!x || !y)
        return 0;
    // The getters are virtual, so an override counts here, unlike in compare, which reads the
    // field. Its result is cut to a byte: 256 would compare as 0.
    return compareBytes(uint8_t((x->*Value)()), uint8_t((y->*Value)()));
}

int compareServicePriority(Object* a, Object* b)
{
    return compareBy<&GameService::getPriority>(a, b);
}
int compareServiceUpdatePriority(Object* a, Object* b)
{
    return compareBy<&GameService::getUpdatePriority>(a, b);
}
int compareServiceRenderPriority(Object* a, Object* b)
{
    return compareBy<&GameService::getRenderPriority>(a, b);
}

} // namespace vt
