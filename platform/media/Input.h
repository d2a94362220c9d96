#pragma once
// Polled keyboard and mouse input, by virtual-key code.
//
// Key codes follow the Windows virtual-key numbering the game's data and
// scripts use: 8 Backspace, 13 Enter, 27 Escape, 32 Space, 37-40 Left, Up,
// Right, Down, letters by their capital ASCII code, digits by theirs.
// "Hit" counts presses since that key's last query (the query resets it);
// "down" is the current state. State changes only through the platform's
// key events, so tests feed keys through the same path as the window system.

namespace vt {

enum VirtualKey : int
{
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_ALT = 18,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PAGEUP = 33,
    VK_PAGEDOWN = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_DELETE = 46,
    VK_F1 = 112,
    VK_F12 = 123,
    VK_GRAVE = 223, // the key left of 1, which opens the developer console
    KEY_COUNT = 256,
};

class Input
{
public:
    /// Starts polled input: key and mouse events reaching the end of the
    /// emit-event chain update the state (a hook at priority 0).
    static void enablePolling();
    static void disablePolling();

    /// Presses of the key since its last query; the query resets the count.
    static int keyHit(int vk);
    [[nodiscard]] static bool keyDown(int vk);
    /// Clears every pending hit, held key and typed character.
    static void flushKeys();
    /// The next typed character, 0 when none is pending.
    static int getChar();

    [[nodiscard]] static int mouseX();
    [[nodiscard]] static int mouseY();

    /// Emits a key event as the window system would.
    static void feedKey(int vk, bool down);
    /// Emits a typed character.
    static void feedChar(int ch);

    /// The virtual key for an SDL scancode; 0 when unmapped.
    static int virtualKeyForScancode(int scancode);
};

} // namespace vt
