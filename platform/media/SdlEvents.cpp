/*
 * Empties SDL's message queue and emits platform events for the kinds it knows, dropping the rest.
 * Key presses and typed characters travel as separate events, so held keys and text can be
 * followed independently.
 */
#include "platform/media/SdlEvents.h"

#include "platform/EventPump.h"

#include "platform/Event.h"
#include "platform/media/Input.h"
#include "platform/media/sdl/SdlContext.h"

namespace vt {

// Builds a new event for each call. What data means depends on the id: a virtual key, a character
// or a mouse button.
static void emitSimple(int id, int data = 0, int x = 0, int y = 0)
{
    Ref<PlatformEvent> ev(new PlatformEvent(id));
    ev->data = data;
    ev->x = x;
    ev->y = y;
    emitEvent(ev);
}

void pumpSdlEvents()
{
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        // Holding Backspace gives one EVENT_KEY_DOWN, then an EVENT_KEY_CHAR of 8 for the press
        // and for each repeat. Unmapped keys give 0 and are dropped.
        case SDL_KEYDOWN:
            // Auto-repeat is not a new press.
            if (!e.key.repeat)
                if (int vk = Input::virtualKeyForScancode(e.key.keysym.scancode))
                    emitSimple(EVENT_KEY_DOWN, vk);
            // Text input carries neither: typed lines need both (repeats too).
            if (int vk = Input::virtualKeyForScancode(e.key.keysym.scancode);
                vk == VK_BACK || vk == VK_RETURN)
                emitSimple(EVENT_KEY_CHAR, vk);
            break;
        case SDL_KEYUP:
            if (int vk = Input::virtualKeyForScancode(e.key.keysym.scancode))
                emitSimple(EVENT_KEY_UP, vk);
            break;
        case SDL_TEXTINPUT:
            // SDL's text is UTF-8 and goes out one byte per event: "é" arrives as 195, then 169.
            // The cast keeps bytes above 127 from turning negative.
            for (const char* p = e.text.text; *p; ++p)
                emitSimple(EVENT_KEY_CHAR, static_cast<unsigned char>(*p));
            break;
        case SDL_MOUSEMOTION:
            emitSimple(EVENT_MOUSE_MOVE, 0, e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // The data is SDL's button number: 1 left, 2 middle, 3 right.
            emitSimple(EVENT_MOUSE_DOWN, e.button.button, e.button.x, e.button.y);
            break;
        case SDL_MOUSEBUTTONUP:
            emitSimple(EVENT_MOUSE_UP, e.button.button, e.button.x, e.button.y);
            break;
        case SDL_QUIT:
            emitSimple(EVENT_APP_CLOSE);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                emitSimple(EVENT_APP_FOCUS);
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                emitSimple(EVENT_APP_BLUR);
            break;
        default:
            break;
        }
    }
}

} // namespace vt
