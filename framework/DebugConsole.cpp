/*
 * Runs the console as a small state machine: Update moves yPos between a place above the screen
 * and 0, and typed input is read only in the active state. A finished line goes into the history
 * and the output list, then to runCommand, which picks a command object or a handler function and
 * gives it the split arguments. Write and WriteLine append to that same output list, and
 * RenderText draws its newest lines from the bottom up.
 */
#include "framework/DebugConsole.h"

#include "platform/System.h"
#include "platform/media/Display.h"
#include "platform/media/Input.h"
#include "platform/media/gfx/Draw.h"
#include "platform/media/image/Pixmap.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <iterator>

namespace vt {

namespace {

Ref<Image> blankImage(int width, int height)
{
    Pixmap pixels(width, height);
    return Image::fromPixmap(pixels, 0);
}

} // namespace

Ref<DebugConsole> DebugConsole::Create(const Ref<Image>& image, const std::string& fontName,
                                       int fontSize)
{
    if (!image)
        return nullptr;
    Ref<DebugConsole> console(new DebugConsole());
    // The background has to come first: SetFont works out the text rows from m_Height, and yPos
    // needs the height to start just above the screen.
    console->setBackground(image);
    console->SetFont(fontName, fontSize, false, false);
    console->xPos = 0;
    console->yPos = -console->m_Height;
    return console;
}

void DebugConsole::setBackground(const Ref<Image>& image)
{
    if (!image)
        return;
    gfx_Background = image;
    m_Height = image->height();
    m_Width = image->width();
    gfx_Console = blankImage(m_Width, m_Height);
    // A background under 10 pixels would never finish sliding.
    _speed = std::max(1, m_Height / 10);
}

void DebugConsole::SetFont(const std::string& name, int size, bool bold, bool italic)
{
    _fontName = name;
    m_Font = ImageFont::load(name, size, (bold ? 1 : 0) | (italic ? 2 : 0));
    // A font that is missing or reports no height counts as 10 pixels, which also keeps the
    // division below from dividing by zero.
    const int lineHeight = m_Font && m_Font->height() > 0 ? m_Font->height() : 10;
    // A height of 200 with 12 pixel lines gives 190 / 12 - 2 = 13 rows. A very low background
    // gives zero or less, and RenderText then draws no output lines.
    m_TextRows = (m_Height - 10) / lineHeight - 2;
}

void DebugConsole::Write(const std::string& text)
{
    m_OutputBuffer.push_back(text);
}

void DebugConsole::WriteLine(const std::string& text)
{
    m_OutputBuffer.push_back(text);
    debugOutput(text);
}

void DebugConsole::AddCommandHandler(const std::string& name, Ref<Object> object,
                                     HandlerFunction function)
{
    // runCommand lower-cases the typed name as well, so handlers are found whatever the case on
    // either side.
    m_Commands[toLower(name)] = ConsoleCommandHandler::Create(std::move(object), function);
}

Ref<Object> DebugConsole::Handle_DlogWrite(int, const Ref<Object>& data, Object* context)
{
    if (auto* console = dynamic_cast<DebugConsole*>(context)) {
        // Only an object of class String is turned into text. Null or any other class still writes
        // a line, with nothing after the prefix.
        const bool text = data && data->getClass() && data->getClass()->getName() == "String";
        console->WriteLine("dlog: " + (text ? textOf(data) : std::string()));
    }
    return nullptr;
}

void DebugConsole::Update()
{
    switch (m_State) {
    case STATE_HIDDEN:
        if (Input::keyDown(KEY_GRAVE)) {
            m_Visible = 1;
            m_State = STATE_APPEARING;
            if (snd_Appear)
                snd_Appear->play();
            Input::flushKeys();
        }
        break;
    case STATE_APPEARING:
        // With a height of 205 the speed is 20: ten updates take yPos from -205 to -5, and the
        // eleventh reaches 15, which is set back to 0 and makes the console active in the same
        // update.
        if (yPos < 0)
            yPos += _speed;
        if (yPos >= 0) {
            yPos = 0;
            m_State = STATE_ACTIVE;
        }
        break;
    case STATE_ACTIVE:
        if (Input::keyDown(KEY_GRAVE)) {
            m_State = STATE_DISAPPEARING;
            if (snd_Disappear)
                snd_Disappear->play();
        } else {
            handleInput();
        }
        break;
    case STATE_DISAPPEARING:
        // With a height of 205 and a speed of 20, -200 is still above the limit of -204, so one
        // more step goes to -220. The update after that hides the console, and the next slide down
        // starts from -220.
        if (yPos > 1 - m_Height) {
            yPos -= _speed;
        } else {
            m_State = STATE_HIDDEN;
            m_Visible = 0;
        }
        break;
    default:
        break;
    }
}

bool DebugConsole::handleInput(int)
{
    bool taken = false;
    if (Input::keyHit(VK_LEFT)) {
        taken = true;
        Input::flushKeys();
    }
    if (Input::keyHit(VK_UP)) {
        if (!m_CommandLog.empty() && m_CommandPos >= 0) {
            m_InputBuffer = *std::next(m_CommandLog.begin(), m_CommandPos);
            if (m_CommandPos != 0)
                --m_CommandPos;
        }
        Input::flushKeys();
        return true;
    }
    if (Input::keyHit(VK_DOWN)) {
        // The cast comes before the subtraction so that an empty history gives -1 and not a huge
        // unsigned number. On the newest line the position stays where it is and the input is
        // emptied.
        if (m_CommandPos < int(m_CommandLog.size()) - 1) {
            ++m_CommandPos;
            m_InputBuffer = *std::next(m_CommandLog.begin(), m_CommandPos);
        } else {
            m_InputBuffer.clear();
        }
        Input::flushKeys();
        return true;
    }
    const int ch = Input::getChar();
    bool typed = true;
    if (ch == VK_BACK) {
        if (!m_InputBuffer.empty())
            m_InputBuffer.pop_back();
    } else if (ch == VK_RETURN) {
        // A copy, so the line stays the same while the command runs, even if the command changes
        // the input buffer.
        const std::string line = m_InputBuffer;
        m_CommandLog.push_back(line);
        m_CommandPos = int(m_CommandLog.size()) - 1;
        // The line is echoed before it runs, so what the command prints appears below it.
        m_OutputBuffer.push_back(line);
        runCommand(line);
        m_InputBuffer.clear();
    } else if (ch > 0) {
        m_InputBuffer += char(ch);
    } else {
        typed = false;
    }
    if (typed)
        Input::flushKeys();
    Input::flushKeys();
    return taken || typed;
}

void DebugConsole::runCommand(const std::string& line)
{
    _lastInputLine = line;
    // Without a blank, find returns npos and substr takes the whole line. "Help Me" gives "help".
    std::string name = toLower(line.substr(0, line.find(' ')));
    // A line that starts with a blank has an empty first word, so the whole line, blanks included,
    // is tried as the name.
    if (name.empty())
        name = toLower(line);
    if (hasCommand(name)) {
        executeCommand(name, SplitCommand(line));
        return;
    }
    auto it = m_Commands.find(name);
    if (it != m_Commands.end())
        it->second->Execute(this, SplitCommand(line)); // reference counting frees as it goes
    else
        debugOutput("DebugConsole: No handler for: " + name);
}

// For the line say "a b" c the pieces are say, a b and c, and the first is then replaced by the
// whole line. Two blanks in a row give an empty argument between them, and a quote left open runs
// to the end of the line.
IConsole::Arguments DebugConsole::SplitCommand(const std::string& line)
{
    Arguments args;
    if (line.empty())
        return args;
    std::string current;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ' ' && !quoted) {
            args.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last piece has no blank after it, so it is added here. This also means that front()
    // below has an element to replace.
    args.push_back(current);
    args.front() = line;
    return args;
}

void DebugConsole::Render()
{
    if (!m_Visible)
        return;
    if (gfx_Console)
        Draw::image(*gfx_Console, float(xPos), float(yPos));
    if (gfx_Background)
        Draw::image(*gfx_Background, float(xPos), float(yPos));
    RenderText();
}

void DebugConsole::RenderText()
{
    // Font, scale and colour belong to the shared drawing state. They are saved here and put back
    // at the end, so later drawing is not affected.
    Ref<ImageFont> saved = Draw::getFont();
    float sx = 1, sy = 1;
    Draw::getScale(sx, sy);
    int r = 0, g = 0, b = 0;
    Draw::getColor(r, g, b);
    Draw::setFont(m_Font);
    Draw::setScale(0.5f, 0.5f);
    // Halved to match the 0.5 scale the text is drawn with.
    const int lineHeight = Draw::textHeight("`j") / 2;
    const int count = int(m_OutputBuffer.size());
    auto line = m_OutputBuffer.rbegin();
    // The test against count keeps the reverse iterator from running past the oldest line when
    // there are fewer lines than rows.
    for (int i = 0; i < m_TextRows && i < 13 && i < count; ++i, ++line) {
        // With yPos 0, a height of 200 and a line height of 10, the newest line is at 166 and
        // older ones at 156, 146 and so on, above the input at 182. The black copy is drawn first,
        // one pixel to the right and down, and shows as a shadow under the white text.
        const float y = float(yPos + m_Height - 35 - i * lineHeight + 1);
        Draw::setColor(0, 0, 0);
        Draw::text(*line, 10, y);
        Draw::setColor(255, 255, 255);
        Draw::text(*line, 9, y - 1);
    }
    const std::string input = "]" + m_InputBuffer + "_";
    Draw::setColor(0, 0, 0);
    Draw::text(input, 10, float(yPos + m_Height - 18));
    Draw::setColor(255, 255, 255);
    Draw::text(input, 9, float(yPos + m_Height - 19));
    Draw::setScale(sx, sy);
    Draw::setColor(r, g, b);
    Draw::setFont(saved);
}

void DebugConsole::RenderImage()
{
    if (!Display::isOpen())
        return;
    // The virtual-resolution ratio, from the window and the drawing size.
    const float rx =
        Draw::virtualWidth() > 0 ? float(Display::mode().width) / Draw::virtualWidth() : 1.0f;
    const float ry =
        Draw::virtualHeight() > 0 ? float(Display::mode().height) / Draw::virtualHeight() : 1.0f;
    Draw::setScale(1.0f / rx, 1.0f / ry);
    if (gfx_Background)
        Draw::image(*gfx_Background, 0, 0);
    // RenderText places its lines relative to yPos, so a console that is partly or wholly off the
    // screen is moved to 0 for the capture and then put back where its slide had left it.
    const int savedY = yPos;
    yPos = 0;
    RenderText();
    yPos = savedY;
    const std::vector<uint32_t> pixels = Display::readPixels(0, 0, m_Width, m_Height);
    // A read that returns another number of pixels leaves the old gfx_Console in place, and the
    // check keeps the index below within the vector. Pixels are stored row by row: in an image 100
    // wide, x 3 and y 2 is element 203.
    if (pixels.size() == size_t(m_Width) * size_t(m_Height)) {
        Pixmap copy(m_Width, m_Height);
        for (int y = 0; y < m_Height; ++y)
            for (int x = 0; x < m_Width; ++x)
                copy.writePixel(x, y, pixels[size_t(y) * size_t(m_Width) + size_t(x)]);
        gfx_Console = Image::fromPixmap(copy, 0);
    }
    Draw::setScale(rx, ry);
}

} // namespace vt
