#pragma once
// DebugConsole: the developer's console, which the grave key slides down
// over the top of the screen. An entered line is kept in the history and
// run (by a ConsoleCommand that takes it, else the handler function); what
// the commands print scrolls up above the input, newest lowest.

#include "framework/ConsoleCommand.h"
#include "framework/IConsole.h"
#include "platform/media/audio/Sound.h"
#include "platform/media/font/ImageFont.h"
#include "platform/media/image/Image.h"

#include <list>
#include <map>
#include <string>

namespace vt {

class DebugConsole : public IConsole
{
    VT_CLASS(DebugConsole, IConsole)
public:
    static constexpr int KEY_GRAVE = 223;
    static constexpr int STATE_HIDDEN = 1;
    static constexpr int STATE_ACTIVE = 2;
    static constexpr int STATE_APPEARING = 3;
    static constexpr int STATE_DISAPPEARING = 4;

    /// Null without an image; else above the screen, sliding a tenth of its
    /// height an update (at least a pixel).
    static Ref<DebugConsole> Create(const Ref<Image>& image, const std::string& fontName,
                                    int fontSize);
    /// [line, argument 1, ...]: a double quote toggles quoting and is
    /// dropped; a blank outside quotes ends an argument (an empty one too).
    static Arguments SplitCommand(const std::string& line);
    /// "dlog: " + the data's text, when the context is a console. Null.
    static Ref<Object> Handle_DlogWrite(int hookId, const Ref<Object>& data, Object* context);

    /// The slide and the keys, by state.
    void Update() override;
    /// The background and the text at the console's position when visible.
    void Render() override;
    /// Replaces a handler of the same (lower-cased) name.
    void AddCommandHandler(const std::string& name, Ref<Object> object,
                           HandlerFunction function) override;
    /// A new output line (and to the debug output).
    void WriteLine(const std::string& text) override;
    /// A new output line.
    void Write(const std::string& text) override;

    /// Bold 1, italic 2; the rows of output that fit the background.
    virtual void SetFont(const std::string& name, int size, bool bold, bool italic);
    /// Null changes nothing.
    virtual void setBackground(const Ref<Image>& image);
    /// The history keys and typed characters; whether input was taken.
    virtual bool handleInput(int unused = 0);
    virtual void AddCommandHandlerObject(Ref<Object>) {}
    virtual void runCommand(const std::string& line);
    /// Draws into a render target read back into gfx_Console.
    virtual void RenderImage();
    virtual void RenderText();

    std::string _fontName;
    int _speed = 1;
    int xPos = 0;
    int yPos = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_TextRows = 0;
    std::string m_InputBuffer;
    std::list<std::string> m_OutputBuffer;
    std::list<std::string> m_CommandLog;
    int m_CommandPos = 0;
    int m_State = STATE_HIDDEN;
    int m_Visible = 0;
    int m_Active = 0; // nothing reads it
    std::map<std::string, Ref<ConsoleCommandHandler>> m_Commands;
    Ref<Image> gfx_Console;
    Ref<Image> gfx_Background;
    Ref<ImageFont> m_Font;
    Ref<Sound> snd_Appear;    // nothing sets it
    Ref<Sound> snd_Disappear; // nothing sets it
};

} // namespace vt
