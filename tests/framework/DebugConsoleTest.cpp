// The developer console: splitting command lines, the history keys, running
// commands and handlers, the service's autoloading and injection, and in
// real frames the slide in and out with a typed command's output drawn.

#include "framework/DebugConsole.h"
#include "framework/ConsoleCommand.h"
#include "framework/DebugConsoleService.h"
#include "framework/GameKernel.h"
#include "framework/Register.h"
#include "platform/Exception.h"
#include "platform/System.h"
#include "platform/media/Display.h"
#include "platform/media/Input.h"
#include "platform/media/gfx/Draw.h"
#include "platform/media/image/Image.h"
#include "platform/media/image/Pixmap.h"
#include "platform/reflect/Registry.h"
#include "support/Headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace vt;
using namespace kxtest;

namespace {

/// The test-only command: writes its arguments back, joined by blanks.
class EchoCommand : public ConsoleCommand
{
    VT_CLASS(EchoCommand, ConsoleCommand)
public:
    EchoCommand() { Name = "echo"; }
    void Execute(const IConsole::Arguments& args) override
    {
        std::string out;
        for (size_t i = 1; i < args.size(); ++i)
            out += (i > 1 ? " " : "") + args[i];
        WriteLine(out);
        ++runs;
    }
    Ref<KernelInformationService> _kernelInfo; // injected by the service
    static inline int runs = 0;
};

class DebugConsoleTest : public HeadlessTest
{
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        registerFrameworkTypes();
        registerClass<EchoCommand>("EchoCommand")
            .field("_kernelInfo", &EchoCommand::_kernelInfo, "injectable=1");
        setDebugSink([this](const std::string& line) { debug.push_back(line); });
        EchoCommand::runs = 0;
    }
    void TearDown() override
    {
        setDebugSink(nullptr);
        HeadlessTest::TearDown();
    }
    static Ref<Image> background(int width, int height, uint32_t argb = 0xFF204060)
    {
        Pixmap pixels(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.writePixel(x, y, argb);
        return Image::fromPixmap(pixels, 0);
    }
    /// One character a frame, as a typist gives them: the console takes one
    /// an update and flushes the rest.
    static void type(const std::string& text, const std::function<void()>& frame)
    {
        for (char c : text) {
            Input::feedChar(static_cast<unsigned char>(c));
            frame();
        }
    }
    /// Opened and active, without the slide's frames mattering.
    static Ref<DebugConsole> activeConsole()
    {
        Ref<DebugConsole> c =
            DebugConsole::Create(background(220, 200), "incbin::small-font.ttf", 9);
        c->m_State = DebugConsole::STATE_ACTIVE;
        c->m_Visible = 1;
        c->yPos = 0;
        return c;
    }
    bool logged(const std::string& line) const
    {
        return std::find(debug.begin(), debug.end(), line) != debug.end();
    }
    std::vector<std::string> debug;
};

TEST_F(DebugConsoleTest, SplitCommandKeepsTheLineThenTheArguments)
{
    using A = IConsole::Arguments;
    for (const auto& [line, expected] : std::vector<std::pair<std::string, A>>{
             {"spawn \"big enemy\" 3", {"spawn \"big enemy\" 3", "big enemy", "3"}},
             {"give  sword", {"give  sword", "", "sword"}},
             {"", {}},
             {"help", {"help"}},
             {"say \"no end", {"say \"no end", "no end"}},
             {"a b ", {"a b ", "b", ""}}})
        EXPECT_EQ(DebugConsole::SplitCommand(line), expected) << line;
}

TEST_F(DebugConsoleTest, TheHistoryKeys)
{
    Ref<DebugConsole> c = activeConsole();
    pressKey(VK_UP);
    c->Update();
    EXPECT_EQ(c->m_InputBuffer, "") << "no history: the line as it was";
    auto update = [&] { c->Update(); };
    for (const char* line : {"first", "second"}) {
        type(line, update);
        Input::feedChar(VK_RETURN);
        c->Update();
    }
    EXPECT_EQ(c->m_CommandLog, (std::list<std::string>{"first", "second"}));
    for (const auto& [key, line] : std::vector<std::pair<int, std::string>>{{VK_UP, "second"},
                                                                            {VK_UP, "first"},
                                                                            {VK_UP, "first"},
                                                                            {VK_DOWN, "second"},
                                                                            {VK_DOWN, ""}}) {
        pressKey(key);
        c->Update();
        EXPECT_EQ(c->m_InputBuffer, line);
    }
    Input::feedChar(VK_BACK); // backspace on an empty line: nothing
    c->Update();
    EXPECT_EQ(c->m_InputBuffer, "");
    Input::feedChar('a');
    Input::feedChar('b'); // in the same update: flushed with the keyboard
    c->Update();
    EXPECT_EQ(c->m_InputBuffer, "a");
    type("b", update);
    Input::feedChar(VK_BACK);
    c->Update();
    EXPECT_EQ(c->m_InputBuffer, "a");
}

TEST_F(DebugConsoleTest, CommandsHandlersAndTheirFailures)
{
    Ref<DebugConsole> c = activeConsole();
    c->addCommand(Ref<ConsoleCommand>(new EchoCommand()));
    static int helps = 0;
    c->AddCommandHandler("help", nullptr,
                         [](Object*, IConsole*, const IConsole::Arguments&) { return ++helps; });
    c->runCommand("Help");
    EXPECT_EQ(helps, 1) << "typed in upper case, stored lower-cased";
    c->runCommand("ECHO hi there");
    EXPECT_EQ(c->m_OutputBuffer.back(), "hi there");
    c->runCommand("jump high");
    EXPECT_TRUE(logged("DebugConsole: No handler for: jump"));
    EXPECT_EQ(c->_lastInputLine, "jump high");
    Ref<EchoCommand> nameless(new EchoCommand());
    nameless->Name = "";
    c->addCommand(nameless);
    c->addCommand(nullptr);
    try {
        c->addCommand(Ref<ConsoleCommand>(new EchoCommand()));
        FAIL() << "a second echo";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Command \"echo\" already has a handler attached.");
    }
    Ref<DebugConsoleService> loose = DebugConsoleService::Create(background(8, 8), "", 9);
    try {
        loose->addCommand(Ref<ConsoleCommand>(new EchoCommand()));
        FAIL() << "no kernel";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Console has not been added to kernel");
    }
}

// The service: its priorities, its commands autoloaded once and injected,
// a restart that does not fail, and no console without an image.
TEST_F(DebugConsoleTest, TheServiceLoadsItsCommandsOnceAndInjectsThem)
{
    Ref<GameKernel> kernel(new GameKernel());
    Ref<DebugConsoleService> service =
        DebugConsoleService::Create(background(220, 200), "incbin::small-font.ttf", 9);
    EXPECT_EQ(service->getPriority(), 5);
    EXPECT_EQ(service->getUpdatePriority(), 1);
    EXPECT_EQ(service->getRenderPriority(), 255);
    kernel->addService(nullptr, service);
    kernel->start();
    ASSERT_TRUE(service->_console->hasCommand("echo"));
    auto echo = cast<EchoCommand>(Ref<Object>(service->_console->_commandHandlers["echo"]));
    ASSERT_NE(echo, nullptr);
    EXPECT_NE(echo->_kernelInfo, nullptr) << "injected like a service";
    kernel->stop();
    EXPECT_NO_THROW(kernel->start()) << "a restart loads no command again";

    Ref<GameKernel> other(new GameKernel());
    Ref<DebugConsoleService> none = DebugConsoleService::Create(nullptr, "", 9);
    EXPECT_EQ(none->_console, nullptr);
    other->addService(nullptr, none);
    other->start();
    EXPECT_NO_THROW(other->update(16));
    EXPECT_NO_THROW(other->render(16));
    other->stop();
    kernel->stop();

    // Under 10 pixels high the slide still moves, a pixel an update.
    Ref<DebugConsole> thin = DebugConsole::Create(background(100, 5), "", 9);
    EXPECT_EQ(thin->_speed, 1);
    thin->m_State = DebugConsole::STATE_APPEARING;
    thin->m_Visible = 1;
    for (int i = 0; i < 10; ++i)
        thin->Update();
    EXPECT_EQ(thin->m_State, DebugConsole::STATE_ACTIVE);
}

// Real frames: the grave key slides the console in 20 pixels an update,
// "echo hi" typed with Enter runs the command, its output and the input
// line are drawn, and the key again slides it out.
TEST_F(DebugConsoleTest, SlidesInRunsATypedCommandAndSlidesOut)
{
    openDisplay(220, 200);
    Ref<GameKernel> kernel(new GameKernel());
    // The text is drawn at half size: a font twice the size reads as 9 px.
    Ref<DebugConsoleService> service =
        DebugConsoleService::Create(background(220, 200), "incbin::small-font.ttf", 18);
    kernel->addService(nullptr, service);
    kernel->start();
    DebugConsole* c = service->_console.get();
    auto frame = [&] {
        kernel->update(16);
        Display::clear(0, 0, 0);
        kernel->render(16);
    };
    Input::feedKey(DebugConsole::KEY_GRAVE, true);
    frame();
    Input::feedKey(DebugConsole::KEY_GRAVE, false);
    EXPECT_EQ(c->m_State, DebugConsole::STATE_APPEARING);
    std::vector<int> ys;
    for (int i = 0; i < 10; ++i) {
        frame();
        ys.push_back(c->yPos);
    }
    EXPECT_EQ(ys, (std::vector<int>{-180, -160, -140, -120, -100, -80, -60, -40, -20, 0}));
    EXPECT_EQ(c->m_State, DebugConsole::STATE_ACTIVE) << "open after 10 updates";

    type("echo hi", frame);
    EXPECT_EQ(c->m_InputBuffer, "echo hi");
    Input::feedChar(VK_RETURN);
    frame();
    EXPECT_EQ(EchoCommand::runs, 1);
    EXPECT_EQ(c->m_OutputBuffer.back(), "hi");
    // The output line sits 35 px above the bottom, the input line 19: both
    // show white text on the background.
    auto whiteIn = [](int top, int bottom) {
        int white = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 120; ++x)
                white += pixel(x, y) == 0xFFFFFFu; // the text's own colour
        return white;
    };
    EXPECT_GT(whiteIn(200 - 36, 200 - 28), 0) << "the output line";
    EXPECT_GT(whiteIn(200 - 20, 200 - 12), 0) << "the input line";
    EXPECT_EQ(pixel(200, 10), 0x204060u) << "the background";

    Input::feedKey(DebugConsole::KEY_GRAVE, true);
    frame();
    Input::feedKey(DebugConsole::KEY_GRAVE, false);
    EXPECT_EQ(c->m_State, DebugConsole::STATE_DISAPPEARING);
    for (int i = 0; i < 12 && c->m_State != DebugConsole::STATE_HIDDEN; ++i)
        frame();
    EXPECT_EQ(c->m_State, DebugConsole::STATE_HIDDEN);
    EXPECT_EQ(c->m_Visible, 0);
    frame();
    EXPECT_EQ(pixel(200, 10), 0u) << "nothing drawn once hidden";
    kernel->stop();
}

} // namespace
