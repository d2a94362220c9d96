/*
 * Turns key, character and mouse events into state that callers can query at their own pace.
 * pollHandler sits on the emit-event chain and records into g_keys, which the query methods read;
 * keyHit and getChar also consume what they return. feedKey and feedChar only emit events, so they
 * change this state only while polling is enabled.
 */
#include "platform/media/Input.h"

#include "platform/Event.h"
#include "platform/Hooks.h"

#include <SDL_scancode.h>

#include <deque>

namespace vt {

namespace {

// Hits and down are kept apart so that a key pressed and released between two queries is still
// noticed: down is false again, but hits is 1.
struct KeyState
{
    int hits[KEY_COUNT] = {};
    bool down[KEY_COUNT] = {};
    std::deque<int> chars;
    int mouseX = 0;
    int mouseY = 0;
} g_keys;

// Guards the arrays, whose last index is 255. Code 0 is refused because virtualKeyForScancode uses
// it for "unmapped".
bool validKey(int vk)
{
    return vk > 0 && vk < KEY_COUNT;
}

// Observes without consuming: the data is returned unchanged in every case, including when it is
// no PlatformEvent.
Ref<Object> pollHandler(int, const Ref<Object>& data, Object*)
{
    auto* ev = dynamic_cast<PlatformEvent*>(data.get());
    if (!ev)
        return data;
    switch (ev->id) {
    case EVENT_KEY_DOWN:
        if (validKey(ev->data)) {
            ++g_keys.hits[ev->data];
            g_keys.down[ev->data] = true;
        }
        break;
    case EVENT_KEY_UP:
        if (validKey(ev->data))
            g_keys.down[ev->data] = false;
        break;
    case EVENT_KEY_CHAR:
        // Not checked with validKey, since the value is a character and never indexes an array.
        g_keys.chars.push_back(ev->data);
        break;
    case EVENT_MOUSE_MOVE:
        g_keys.mouseX = ev->x;
        g_keys.mouseY = ev->y;
        break;
    default:
        break;
    }
    return data;
}

} // namespace

void Input::enablePolling()
{
    addHook(emitEventHook(), &pollHandler, 0, nullptr);
}
void Input::disablePolling()
{
    // Only the hook goes; g_keys keeps its contents, so a key held at this moment still reads as
    // down until flushKeys or a later release event.
    removeHook(emitEventHook(), &pollHandler, nullptr);
}

int Input::keyHit(int vk)
{
    if (!validKey(vk))
        return 0;
    // After three presses this gives 3, then 0. Whether the key is down is not touched.
    int n = g_keys.hits[vk];
    g_keys.hits[vk] = 0;
    return n;
}

bool Input::keyDown(int vk)
{
    return validKey(vk) && g_keys.down[vk];
}

void Input::flushKeys()
{
    // A key that is physically held reads as up from here until its next key-down event.
    for (int i = 0; i < KEY_COUNT; ++i) {
        g_keys.hits[i] = 0;
        g_keys.down[i] = false;
    }
    g_keys.chars.clear();
}

int Input::getChar()
{
    if (g_keys.chars.empty())
        return 0;
    int c = g_keys.chars.front();
    g_keys.chars.pop_front();
    return c;
}

int Input::mouseX()
{
    return g_keys.mouseX;
}
int Input::mouseY()
{
    return g_keys.mouseY;
}

void Input::feedKey(int vk, bool down)
{
    Ref<PlatformEvent> ev(new PlatformEvent(down ? EVENT_KEY_DOWN : EVENT_KEY_UP));
    ev->data = vk;
    emitEvent(ev);
}

void Input::feedChar(int ch)
{
    Ref<PlatformEvent> ev(new PlatformEvent(EVENT_KEY_CHAR));
    ev->data = ch;
    emitEvent(ev);
}

int Input::virtualKeyForScancode(int scancode)
{
    // SDL numbers the letters in sequence, so SDL_SCANCODE_C gives 'A' + 2, which is 67.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + (scancode - SDL_SCANCODE_A);
    // SDL places 0 after 9, so the run covers 1 to 9 and 0 has its own case below.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    // F12 lies 11 after F1, giving 112 + 11 = 123, which is VK_F12.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return VK_F1 + (scancode - SDL_SCANCODE_F1);
    switch (scancode) {
    case SDL_SCANCODE_0:
        return '0';
    case SDL_SCANCODE_BACKSPACE:
        return VK_BACK;
    case SDL_SCANCODE_TAB:
        return VK_TAB;
    case SDL_SCANCODE_RETURN:
        return VK_RETURN;
    case SDL_SCANCODE_KP_ENTER:
        return VK_RETURN;
    case SDL_SCANCODE_LSHIFT:
        return VK_SHIFT;
    case SDL_SCANCODE_RSHIFT:
        return VK_SHIFT;
    case SDL_SCANCODE_LCTRL:
        return VK_CONTROL;
    case SDL_SCANCODE_RCTRL:
        return VK_CONTROL;
    case SDL_SCANCODE_LALT:
        return VK_ALT;
    case SDL_SCANCODE_RALT:
        return VK_ALT;
    case SDL_SCANCODE_ESCAPE:
        return VK_ESCAPE;
    case SDL_SCANCODE_SPACE:
        return VK_SPACE;
    case SDL_SCANCODE_PAGEUP:
        return VK_PAGEUP;
    case SDL_SCANCODE_PAGEDOWN:
        return VK_PAGEDOWN;
    case SDL_SCANCODE_END:
        return VK_END;
    case SDL_SCANCODE_HOME:
        return VK_HOME;
    case SDL_SCANCODE_LEFT:
        return VK_LEFT;
    case SDL_SCANCODE_UP:
        return VK_UP;
    case SDL_SCANCODE_RIGHT:
        return VK_RIGHT;
    case SDL_SCANCODE_DOWN:
        return VK_DOWN;
    case SDL_SCANCODE_DELETE:
        return VK_DELETE;
    case SDL_SCANCODE_GRAVE:
        return VK_GRAVE;
    default:
        return 0;
    }
}

} // namespace vt
