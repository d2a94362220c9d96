// Background actions: the service's frame step, fades, the camera shake,
// the text box with its bordered box and mark-up text, and a script
// process paused by a text box.
#include "framework/EventService.h"
#include "framework/GameKernel.h"
#include "gfx/Graphics.h"
#include "gfx/SpriteRenderingService.h"
#include "gfx/VirtualScreenResolution.h"
#include "gfx/cameras/FollowEntityCameraBehaviour.h"
#include "gfx/cameras/RenderCamera.h"
#include "gfx/requests/ImageSprite.h"
#include "platform/Random.h"
#include "platform/System.h"
#include "platform/media/Display.h"
#include "platform/media/Input.h"
#include "platform/media/gfx/Draw.h"
#include "platform/media/image/Image.h"
#include "platform/media/image/Pixmap.h"
#include "platform/reflect/Registry.h"
#include "platform/text/Text.h"
#include "scripting/GameKeys.h"
#include "scripting/Register.h"
#include "scripting/ResourceService.h"
#include "scripting/ScriptEngineService.h"
#include "scripting/actions/BackgroundActionsService.h"
#include "scripting/actions/BorderedBoxRequest.h"
#include "scripting/actions/FadeScreenAction.h"
#include "scripting/actions/ShakeCameraAction.h"
#include "scripting/actions/ShowMessageBoxAction.h"
#include "support/GameServices.h"
#include "support/Headless.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <limits>

using namespace kxtest;

using namespace vt;

namespace {

/// Finishes after a number of frames, noting each execute in a log.
class StepAction : public BackgroundAction
{
    VT_CLASS(StepAction, BackgroundAction)
public:
    StepAction() = default;
    StepAction(std::string n, int f, std::vector<std::string>* l)
        : name(std::move(n)), frames(f), log(l)
    {
    }
    void execute(float) override
    {
        // Counting comes before logging, so the first run is noted as 1. onExecute runs last, so
        // what it pushes is logged after this action's own entry.
        ++done;
        log->push_back(name + intToText(done));
        if (onExecute)
            onExecute(*this);
    }
    bool isFinished() const override { return done >= frames; }
    void init() override { log->push_back(name + ".init"); }

    std::string name;
    int frames = 1;
    int done = 0;
    // init and execute write through this pointer without a test, so an action made with the
    // default constructor must be given a log before it is pushed.
    std::vector<std::string>* log = nullptr;
    std::function<void(StepAction&)> onExecute;
};

/// "say": a text box from a script process, which waits for it.
class SayFunction : public ScriptEngineFunction
{
    VT_CLASS(SayFunction, ScriptEngineFunction)
public:
    Ref<Krell_Atom> call(Krell& interpreter, const Ref<Krell_Atom>& args) override
    {
        // Only a process can be paused. Any other interpreter gets nil and no box is opened.
        auto* process = dynamic_cast<Krell_Process*>(&interpreter);
        if (!process)
            return Krell::makeNil();
        Ref<ShowMessageBoxAction> box(new ShowMessageBoxAction());
        box->setText(atomText(argAt(args.get(), 0)));
        // The process itself travels as the event data, so the event sent when the box finishes
        // names the process to resume.
        box->setEventData(Ref<Object>(process));
        getKernel()->getService<BackgroundActionsService>()->pushAction(box);
        // The call still returns its value; the pause keeps the process from going on to the next
        // form until the box has closed.
        process->pause();
        return interpreter.makeSymbol("T");
    }
};

class Actions : public HeadlessTest
{
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        registerScriptingTypes();
        registerClass<StepAction>("StepAction");
        registerClass<SayFunction>("SayFunction");
        // The screen resolution is one object shared by the whole test program, so its size is
        // saved here and put back in TearDown.
        VirtualScreenResolution* screen = VirtualScreenResolution::getInstance();
        savedWidth = screen->_width;
        savedHeight = screen->_height;
        screen->_width = 220;
        screen->_height = 144;
        setDebugSink([this](const std::string& line) { debug.push_back(line); });
        kernel = new GameKernel();
        resources = new ResourceService();
        renderer = new SpriteRenderingService();
        actions = new BackgroundActionsService();
        events = new EventService();
        engine = new ScriptEngineService();
        // The actions service is added before the events and the engine; AScriptWaitsForItsTextBox
        // expects a process whose box closes to go on within the same kernel update.
        for (Ref<GameService> s :
             std::vector<Ref<GameService>>{resources, renderer, actions, events, engine})
            kernel->addService(nullptr, s);
        kernel->start();
        // This handler only records the event. Holding it in a Ref keeps its data and source there
        // for the checks after the update.
        events->addHandler("EVENT_RESUME_PROCESS", [this](GameEvent* e) {
            resumed.push_back(e);
            return nullptr;
        });
    }
    void TearDown() override
    {
        // The services are released first, while the debug sink and the headless set-up they may
        // use still exist.
        releaseServices(kernel.get());
        // The sink captured this fixture, so it must be taken out before the fixture is destroyed.
        setDebugSink(nullptr);
        VirtualScreenResolution::getInstance()->_width = savedWidth;
        VirtualScreenResolution::getInstance()->_height = savedHeight;
        HeadlessTest::TearDown();
    }
    // Fades and text boxes draw into the group named "effects", so tests that check drawing call
    // this first. The returned pointer is borrowed; the renderer keeps the group alive.
    RenderGroup* addEffects()
    {
        Ref<RenderGroup> group(new RenderGroup());
        renderer->add(group, "effects");
        return group.get();
    }
    Ref<StepAction> step(const std::string& name, int frames)
    {
        // The action gets the address of the fixture's log, so the entries of several actions land
        // in one list in the order they ran.
        return make<StepAction>(name, frames, &log);
    }
    // Swapping empties the log, so each check sees only what came since the last one. Some tests
    // call it just to drop the init entries.
    std::vector<std::string> takeLog()
    {
        std::vector<std::string> l;
        l.swap(log);
        return l;
    }

    float savedWidth = 0, savedHeight = 0;
    std::vector<std::string> log;
    std::vector<std::string> debug;
    std::vector<Ref<GameEvent>> resumed;
    Ref<GameKernel> kernel;
    Ref<ResourceService> resources;
    Ref<SpriteRenderingService> renderer;
    Ref<BackgroundActionsService> actions;
    Ref<EventService> events;
    Ref<ScriptEngineService> engine;
};

} // namespace

// --- The service ------------------------------------------------------------------

TEST_F(Actions, ActionsRunOncePerFrameInOrderUntilFinished)
{
    actions->update(16); // nothing running: nothing to do
    Ref<StepAction> a = step("a", 2);
    Ref<StepAction> b = step("b", 1);
    actions->pushAction(a);
    actions->pushAction(b);
    EXPECT_EQ(a->getKernel(), kernel.get()) << "the kernel comes before init";
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"a.init", "b.init"}));
    actions->update(16);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"a1", "b1"}));
    // b needed one frame and is removed in the same pass in which it finished.
    EXPECT_EQ(actions->getActionCount(), 1);
    actions->update(16);
    EXPECT_EQ(takeLog(), std::vector<std::string>{"a2"});
    EXPECT_EQ(actions->getActionCount(), 0);
    EXPECT_TRUE(actions->getActions().empty());
    actions->update(16);
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(Actions, AnActionPushedDuringThePassRunsInItUnlessItsPusherWasLast)
{
    Ref<StepAction> first = step("first", 1);
    Ref<StepAction> last = step("last", 1);
    // The new action is pushed from inside the running pass, while the service is going through
    // its list.
    first->onExecute = [this](StepAction& self) { self.pushAction(step("c", 1)); };
    actions->pushAction(first);
    actions->pushAction(last);
    takeLog();
    actions->update(16);
    // c is initialised at the push, before last runs. Since last still stood behind the pusher,
    // the pass went on and reached c as well.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"first1", "c.init", "last1", "c1"}))
        << "pushed by name through the kernel, run in the same pass";

    Ref<StepAction> alone = step("alone", 1);
    alone->onExecute = [this](StepAction& self) { self.pushAction(step("d", 1)); };
    actions->pushAction(alone);
    takeLog();
    actions->update(16);
    // alone was the end of the list, so the pass is over when it returns: d is initialised now but
    // runs in the next update.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"alone1", "d.init"}));
    actions->update(16);
    EXPECT_EQ(takeLog(), std::vector<std::string>{"d1"});
}

TEST_F(Actions, EventDataIsHandedBackOnceWhenTheActionFinishes)
{
    Ref<StepAction> plain = step("plain", 1);
    Ref<StepAction> carrying = step("carrying", 2);
    Ref<Object> data = box("process");
    carrying->setEventData(data);
    actions->pushAction(plain);
    actions->pushAction(carrying);
    actions->update(16);
    // plain has finished here, and carrying still has one frame to go.
    EXPECT_TRUE(resumed.empty()) << "no data, no event";
    actions->update(16);
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_EQ(resumed[0]->name, "EVENT_RESUME_PROCESS");
    // The very same object comes back, not a copy, as this compares references.
    EXPECT_EQ(resumed[0]->extra, data);
    EXPECT_EQ(resumed[0]->source, carrying);
    actions->update(16);
    EXPECT_EQ(resumed.size(), 1u);
}

// --- Fades --------------------------------------------------------------------------

TEST_F(Actions, AFadeOutFadesOverItsDurationThenHolds)
{
    RenderGroup* effects = addEffects();
    Ref<FadeScreenAction> fade(new FadeScreenAction());
    // With 0 the overlay goes from clear to black; the fade-in test below passes 1 for the
    // opposite.
    fade->setDuration(250)->setKeepDuration(50)->setFinalColor(0xFF0000)->invertAnimation(0);
    actions->pushAction(fade);
    RectangleRenderRequest* overlay = fade->getOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(effects->_items.size(), 1u);
    EXPECT_EQ(overlay->_backgroundAlpha, 0.0f);
    EXPECT_EQ(overlay->_backgroundColor, 0) << "always black, whatever the final colour";
    EXPECT_EQ(overlay->_width, 220.0f);
    EXPECT_EQ(overlay->_height, 144.0f);
    EXPECT_TRUE(overlay->isIgnoringCamera());
    EXPECT_EQ(overlay->getBlendMode(), 3);

    int frames = 0;
    // 15 frames make 240 ms and 16 make 256, the first sum to reach 250. The hold is entered on
    // the frame after that, the 17th.
    while (!fade->isKeeping()) {
        actions->update(16);
        ++frames;
        ASSERT_LE(frames, 100);
        if (!fade->isKeeping()) {
            EXPECT_EQ(fade->_fadeState, FadeScreenAction::FADE_OUT);
        }
    }
    EXPECT_EQ(frames, 17) << "16 frames of 16 ms reach 250; the hold starts with the next";
    // Each frame adds 16 / 250 = 0.064, and 16 of them give 1.024: the last step is not cut off at
    // 1.
    EXPECT_NEAR(overlay->_backgroundAlpha, 16 * 0.064f, 1e-4) << "close to full cover";
    // The frame that began the hold already counted 16 ms. These two bring it to 32 and 48, still
    // under 50, and the next one reaches 64.
    for (int i = 0; i < 2; ++i) {
        actions->update(16);
        EXPECT_TRUE(fade->isKeeping());
        EXPECT_EQ(actions->getActionCount(), 1) << "holding frame " << i + 2;
    }
    actions->update(16);
    EXPECT_EQ(actions->getActionCount(), 0) << "64 ms of hold reach 50";
    EXPECT_TRUE(effects->_items.empty()) << "the overlay goes with the fade";
}

TEST_F(Actions, AFadeInStartsBlackAndIgnoresLongFrames)
{
    addEffects();
    Ref<FadeScreenAction> fade(new FadeScreenAction());
    fade->setDuration(160)->setKeepDuration(0)->invertAnimation(1);
    actions->pushAction(fade);
    RectangleRenderRequest* overlay = fade->getOverlay();
    EXPECT_EQ(overlay->_backgroundAlpha, 1.0f);
    actions->update(16);
    EXPECT_EQ(fade->_fadeState, FadeScreenAction::FADE_IN);
    // One frame takes 16 / 160 = 0.1 off the full cover.
    EXPECT_NEAR(overlay->_backgroundAlpha, 0.9f, 1e-5);
    debug.clear();
    // 101 is the first whole number over the limit. Neither the alpha nor the counter moves, so
    // one long stall cannot swallow the fade; it only leaves a debug line.
    actions->update(101);
    EXPECT_NEAR(overlay->_backgroundAlpha, 0.9f, 1e-5) << "a frame over 100 ms is ignored";
    EXPECT_EQ(fade->_fadeCounter, 16.0f);
    EXPECT_EQ(debug, std::vector<std::string>{"DELTA: 101"});
}

TEST_F(Actions, AFadeWithoutEffectsGroupOnlyCountsTime)
{
    Ref<FadeScreenAction> quick(new FadeScreenAction());
    // 250 + 50 = 300 ms is less than the time skipped when there is nothing to draw, so one update
    // ends it.
    quick->setDuration(250)->setKeepDuration(50);
    actions->pushAction(quick);
    EXPECT_EQ(quick->getOverlay(), nullptr);
    actions->update(16);
    EXPECT_EQ(actions->getActionCount(), 0) << "finished at once";

    Ref<FadeScreenAction> slow(new FadeScreenAction());
    slow->setDuration(1500)->setKeepDuration(0);
    actions->pushAction(slow);
    int frames = 0;
    while (actions->getActionCount() > 0 && frames < 100) {
        actions->update(16);
        ++frames;
    }
    // Of the 1500 ms the skip takes 1000. 31 frames make 496 ms, and the 32nd passes 500.
    EXPECT_EQ(frames, 32) << "the 500 ms beyond what the skip counts, in 16 ms frames";
    EXPECT_EQ(slow->getOverlay(), nullptr);
    // No overlay may have been put anywhere else in the queue for want of the group.
    EXPECT_EQ(renderer->getRenderQueue()->_renderObjects->getSize(), 0);
}

// --- Camera shake -------------------------------------------------------------------

// The camera shakes about where it stood, within the intensity, and stands
// there again when the shake ends, also under a behaviour that does not put
// it back on its target every frame.
TEST_F(Actions, AShakeMovesTheCameraEachFrameForItsDurationAndEndsWhereItBegan)
{
    Ref<RenderCamera> camera = RenderCamera::Create(440, 144, 100, 40);
    renderer->setCamera(camera);
    // A fixed seed makes the offsets the same on every run, so the bounds below cannot fail by
    // chance.
    randomSeed(7);
    Ref<ShakeCameraAction> shake(new ShakeCameraAction());
    actions->pushAction(shake);
    int frames = 0, moves = 0;
    float maxOffset = 0;
    while (actions->getActionCount() > 0 && frames < 1000) {
        float x = camera->getX(), y = camera->getY();
        actions->update(16);
        ++frames;
        // The offset is measured from the starting point and not from the last frame, so a shake
        // that drifts away would show.
        maxOffset = std::max(
            {maxOffset, std::fabs(camera->getX() - 100.0f), std::fabs(camera->getY() - 40.0f)});
        // The comparison adds 1 for a frame on which either coordinate changed.
        moves += camera->getX() != x || camera->getY() != y;
    }
    EXPECT_EQ(frames, 120);
    // The bound is under 120 because two offsets in a row may happen to be equal.
    EXPECT_GT(moves, 100) << "a fresh offset every frame";
    EXPECT_LE(maxOffset, 2.0f);
    EXPECT_NEAR(camera->getX(), 100.0f, 0.001f);
    EXPECT_NEAR(camera->getY(), 40.0f, 0.001f);

    Ref<ShakeCameraAction> short_(new ShakeCameraAction());
    short_->setDuration(0.5f)->setIntensity(5.0f);
    // Durations are kept in frames at 60 a second: 0.5 x 60 = 30. The default of 120 frames above
    // is therefore 2 seconds.
    EXPECT_EQ(short_->_duration, 30);
    EXPECT_EQ(short_->_intensity, 5.0f);
}

// Whatever else moves the camera while it shakes, it stands where it would
// have stood without the shake: its resting position is the same as in a run
// without one on every frame, and once the shakes are over what is drawn
// from is that position again. The scene is the gameplay screen's camera
// (440 x 144, following a one-tile target within a zone's bounds), run in
// the frame's order: the sprite-rendering service, the world moving the
// target, the background actions.
namespace {

// One scene that can be played with or without shakes. The three pointers are borrowed from the
// fixture, which outlives the scene; the target belongs to the scene.
struct ShakeScene
{
    GameKernel* kernel = nullptr;
    SpriteRenderingService* renderer = nullptr;
    BackgroundActionsService* actions = nullptr;
    // Only this flag differs between the two runs being compared, so a case must do everything but
    // shaking the same way whatever its value.
    bool shaken = false;
    Ref<ImageSprite> target;
    Ref<ShakeCameraAction> loose; // a shake run by hand, to drop it early

    RenderCamera* camera() const { return renderer->getCamera(); }
    /// The gameplay screen's camera set-up: on the target, within bounds.
    void newCamera(float bx, float bw, bool withTarget = true)
    {
        // The bounds are set before the jump, so the jump already lands within them. changeZone
        // keeps the same order.
        Ref<RenderCamera> camera = RenderCamera::Create(440, 144, 0, 0);
        if (withTarget)
            camera->setBehaviour(FollowEntityCameraBehaviour::Create(16, 16));
        renderer->setCamera(camera);
        if (withTarget)
            camera->setTarget(target, 1);
        camera->setBounds(bx, 0, bw, 232);
        camera->jumpToTarget();
    }
    void shake(float seconds, float pixels)
    {
        // The calm run returns before anything is made, so no action enters the service.
        if (!shaken)
            return;
        Ref<ShakeCameraAction> s(new ShakeCameraAction());
        s->setDuration(seconds)->setIntensity(pixels);
        actions->pushAction(s);
    }
    /// The zone change's move: new bounds, the target placed, a jump.
    void changeZone(float bx, float bw, float x, float y)
    {
        camera()->setBounds(bx, 0, bw, 232);
        target->setPosition(x, y);
        camera()->jumpToTarget();
    }
    // Moves the sprite's own position object in place, as a walking entity does from frame to
    // frame, with no jump of the camera.
    void walk(float dx, float dy) { target->getPosition()->addValue(dx, dy); }
};

// One row of the table: start builds the scene before frame 0, and frame is called once a frame
// with its number, after the renderer's update and before the actions'.
struct ShakeCase
{
    const char* name;
    int frames;
    std::function<void(ShakeScene&)> start;
    std::function<void(ShakeScene&, int)> frame;
};

// gtest finds this overload by the argument's type and prints the name; without it a failing case
// would be shown as raw bytes.
void PrintTo(const ShakeCase& c, std::ostream* out)
{
    *out << c.name;
}

// Each case lets its event fall inside a shake and then runs on well past the shake's end, because
// run() expects no action to be left. For the two overlapping shakes the last one ends near frame
// 40 + 90 = 130, and the case has 220 frames.
const ShakeCase kShakeCases[] = {
    {"following a target that walks and drops a tile", 200,
     [](ShakeScene& s) { s.newCamera(0, 2000); },
     [](ShakeScene& s, int f) {
         // One second is 60 frames, so the shake covers frames 10 to 69. The drop at frame 40
         // falls inside it, and the walk goes on until frame 89.
         if (f == 10)
             s.shake(1.0f, 6.0f);
         s.walk(f < 90 ? 1.6f : 0.0f, f == 40 ? 16.0f : 0.0f);
     }},
    {"held at the zone's right edge by its bounds", 260, [](ShakeScene& s) { s.newCamera(0, 480); },
     [](ShakeScene& s, int f) {
         // Bounds 480 wide leave a camera 440 wide only 40 pixels to move. By frame 100 the target
         // has walked 200 pixels, so the shake starts with the camera already held at the edge.
         if (f == 100)
             s.shake(1.0f, 6.0f);
         s.walk(f < 180 ? 2.0f : 0.0f, 0);
     }},
    {"moved by a zone change during the shake", 200, [](ShakeScene& s) { s.newCamera(0, 800); },
     [](ShakeScene& s, int f) {
         if (f == 10)
             s.shake(1.0f, 6.0f);
         // The jump comes in the middle of the shake. A shake that put back the position it
         // started from would pull the camera into the old zone.
         if (f == 30)
             s.changeZone(1000, 480, 1400, 150);
         s.walk(f < 60 ? 1.2f : 0.0f, 0);
     }},
    {"a second shake during the first", 220, [](ShakeScene& s) { s.newCamera(0, 2000); },
     [](ShakeScene& s, int f) {
         if (f == 10)
             s.shake(1.0f, 6.0f);
         // The second shake starts while the first is running and outlasts it by 60 frames, so the
         // end of the first must not disturb the second, nor the second take a shaken position for
         // the resting one.
         if (f == 40)
             s.shake(1.5f, 3.0f);
         s.walk(f < 120 ? 1.5f : 0.0f, 0);
     }},
    {"the shake dropped before its end", 160, [](ShakeScene& s) { s.newCamera(0, 2000); },
     [](ShakeScene& s, int f) {
         // This shake never enters the service, which would keep it alive to its end. The kernel
         // is set before init, in the same order as pushAction does it.
         if (f == 10 && s.shaken) {
             s.loose = new ShakeCameraAction();
             s.loose->setKernel(s.kernel);
             s.loose->init();
         }
         // Dropping the reference after 30 of its 120 frames stands for an action destroyed in
         // mid-shake: the offset must go with it.
         if (f == 40)
             s.loose = nullptr;
         if (s.loose)
             s.loose->execute(16);
         s.walk(f < 60 ? 1.5f : 0.0f, 0);
     }},
    {"a level change during the shake", 200, [](ShakeScene& s) { s.newCamera(0, 2000); },
     [](ShakeScene& s, int f) {
         if (f == 10)
             s.shake(2.0f, 6.0f);
         // The camera is replaced while a shake begun on the old one still has about 100 frames to
         // run. The target is placed first, since newCamera jumps to it.
         if (f == 30) {
             s.target->setPosition(300, 120);
             s.newCamera(0, 900);
         }
         s.walk(f < 60 ? 1.5f : 0.0f, 0);
     }},
    {"a camera without a target", 160, [](ShakeScene& s) { s.newCamera(0, 2000, false); },
     [](ShakeScene& s, int f) {
         // With no target nothing else moves the camera back, so the resting position depends on
         // the shake alone.
         if (f == 10)
             s.shake(1.0f, 6.0f);
     }},
};

} // namespace

class ShakeTable : public Actions, public ::testing::WithParamInterface<ShakeCase>
{
protected:
    /// The camera's resting position on every frame, and where it was drawn
    /// from on the last one.
    std::vector<std::pair<float, float>> run(bool shaken)
    {
        // Both runs start from the same seed, so any use of random numbers outside the shake would
        // not differ at the start.
        randomSeed(11);
        ShakeScene s;
        s.kernel = kernel.get();
        s.renderer = renderer.get();
        s.actions = actions.get();
        s.shaken = shaken;
        // run() is called twice on one fixture. A new target here and a new camera in start keep
        // the first run's positions out of the second.
        s.target = ImageSprite::Create(nullptr, 200, 120);
        GetParam().start(s);
        std::vector<std::pair<float, float>> path;
        for (int f = 0; f < GetParam().frames; ++f) {
            renderer->update(16);
            GetParam().frame(s, f);
            actions->update(16);
            // getPosition is the resting place without the shake's offset, so it can be compared
            // on every frame.
            path.emplace_back(s.camera()->getPosition()->_xPos, s.camera()->getPosition()->_yPos);
        }
        EXPECT_EQ(actions->getActionCount(), 0) << "every shake over";
        // getX and getY include the offset. They are added once, after all shakes have ended, so
        // the path has one entry more than there are frames.
        path.emplace_back(s.camera()->getX(), s.camera()->getY());
        return path;
    }
};

TEST_P(ShakeTable, TheCameraStandsWhereItWouldWithoutTheShake)
{
    const auto calm = run(false);
    const auto shaken = run(true);
    ASSERT_EQ(calm.size(), shaken.size());
    for (size_t f = 0; f < calm.size(); ++f) {
        // The floats are compared exactly. Adding an offset to the position and taking it off
        // again could leave a rounding error, and this would catch it.
        ASSERT_EQ(shaken[f].first, calm[f].first) << "x at frame " << f;
        ASSERT_EQ(shaken[f].second, calm[f].second) << "y at frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(CameraCases, ShakeTable, ::testing::ValuesIn(kShakeCases),
                         [](const ::testing::TestParamInfo<ShakeCase>& info) {
                             // gtest allows only letters, digits and underscores in these names,
                             // so blanks and apostrophes are dropped: "a camera without a target"
                             // becomes "acamerawithoutatarget". Case names must stay different
                             // from each other after that.
                             std::string name;
                             for (char c : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

// A shake draws from its offset while it runs (the scene does move), and
// setDuration takes any float a script gives without overflowing.
TEST_F(Actions, AShakeIsDrawnAsAnOffsetAndItsDurationIsClamped)
{
    Ref<RenderCamera> camera = RenderCamera::Create(440, 144, 100, 40);
    renderer->setCamera(camera);
    randomSeed(3);
    Ref<ShakeCameraAction> shake(new ShakeCameraAction());
    shake->setIntensity(4.0f);
    actions->pushAction(shake);
    actions->update(16);
    // Either coordinate will do, as one of the two offsets may be zero.
    EXPECT_TRUE(camera->getX() != 100.0f || camera->getY() != 40.0f) << "drawn shaken";
    EXPECT_TRUE(camera->getPosition()->equals(100, 40)) << "resting where it was";

    struct Case
    {
        float seconds;
        int frames;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // 1e30 x 60 is far outside an int32, and converting such a float to an int is undefined in
    // C++, so the value must be clamped first. NaN has no nearer end and gives 0.
    for (const Case& c :
         {Case{0.5f, 30}, Case{2.0f, 120}, Case{1e30f, INT32_MAX}, Case{-1e30f, INT32_MIN},
          Case{inf, INT32_MAX}, Case{-inf, INT32_MIN}, Case{std::nanf(""), 0}}) {
        Ref<ShakeCameraAction> s(new ShakeCameraAction());
        EXPECT_EQ(s->setDuration(c.seconds)->_duration, c.frames) << c.seconds;
    }
}

// A box goes where its script puts it, pictures of the "ui" group under it
// or not; the signs' box, opened by the data's own helper, is put below the
// row of hearts (heart k at ((k - 1) x 12 + 2, 2), six at most: three and
// the three golden ones).
TEST_F(Actions, ATextBoxGoesWhereItIsPutAndTheSignsClearsTheHearts)
{
    addEffects();
    resources->loadResourceFile(std::string(KX_DATA_DIR) + "/resource_db/ui/resources.vask", true);
    Ref<Image> heart = resources->getImage("trevok.ui.health_indicator");
    ASSERT_NE(heart, nullptr);
    Ref<RenderGroup> ui(new RenderGroup());
    renderer->add(ui, "ui");
    for (int k = 1; k <= 6; ++k) {
        // The hearts stand at x = 2, 14, 26 and so on up to 62, all at y = 2.
        Ref<ImageSprite> sprite = ImageSprite::Create(heart, float((k - 1) * 12 + 2), 2);
        sprite->ignoreCamera(1);
        ui->add(sprite, "heart_" + intToText(k));
    }
    Ref<ShowMessageBoxAction> over(new ShowMessageBoxAction());
    over->setWidth(200);
    over->setHeight(56);
    over->setX(10);
    over->setY(8);
    over->setText("Hello.");
    actions->pushAction(over);
    // At y = 8 this box may lie over the pictures in "ui"; pushing it must not move it away from
    // them.
    EXPECT_EQ(over->getBox()->getPosition()->_yPos, 8.0f) << "over the hearts, as it was put";

    engine->loadFile(std::string(KX_DATA_DIR) + "/script_db/global.lisp");
    engine->runScript(engine->parseScript("(kx-show-text \"Hello.\")"), nullptr);
    // Running the script only starts a process; the helper opens its box when the engine updates.
    engine->update(16);
    ASSERT_EQ(actions->getActionCount(), 2) << "the helper opened its box";
    // The new box is the last in the list, behind the one pushed above, which is still open.
    auto box = cast<ShowMessageBoxAction>(Ref<Object>(actions->getActions().back()));
    ASSERT_NE(box, nullptr);
    const float x = box->getBox()->getPosition()->_xPos, y = box->getBox()->getPosition()->_yPos;
    const float w = box->_width, h = box->_height;
    for (const Ref<AbstractRenderRequest>& item : ui->_items) {
        auto* sprite = dynamic_cast<ImageSprite*>(item.get());
        const float hx = sprite->getX(), hy = sprite->getY();
        const float hw = float(heart->width()), hh = float(heart->height());
        // Two rectangles overlap when each starts before the other ends, on both axes. The
        // comparisons are strict, so a box that just touches a heart passes.
        EXPECT_FALSE(hx < x + w && x < hx + hw && hy < y + h && y < hy + hh)
            << "the box (" << x << ", " << y << ") covers the heart at " << hx;
    }
    EXPECT_LT(y + h, 144.0f) << "on the screen";
}

// --- Text box ------------------------------------------------------------------------

namespace {

/// The box's growth as text: background shown, frame shown, its size.
std::string boxState(const ShowMessageBoxAction& a)
{
    // A box at a quarter of its size with the frame still hidden reads "B- 0.25", so a whole
    // animation can be compared as a list of strings.
    const BorderedBoxRequest* b = a.getBox();
    return std::string(b->_showBackground ? "B" : "-") + (b->_showFrame ? "F" : "-") + " " +
           floatToText(b->_backgroundSize);
}

} // namespace

TEST_F(Actions, ATextBoxGrowsTypesWaitsForAKeyAndShrinks)
{
    RenderGroup* effects = addEffects();
    Ref<ShowMessageBoxAction> box(new ShowMessageBoxAction());
    box->setText("Hi. A,b");
    EXPECT_EQ(box->_textToShow, "Hi. A,b ") << "the wrapped text ends with a space";
    // The qualifier is needed because the local variable box hides the function of that name.
    box->setEventData(vt::box("waiting"));
    actions->pushAction(box);
    EXPECT_EQ(effects->_items.size(), 2u) << "the box, then its text";
    EXPECT_EQ(boxState(*box), "-- 1") << "starts with background and frame hidden";

    std::vector<std::string> growth;
    for (int i = 0; i < 4; ++i) {
        actions->update(16);
        growth.push_back(boxState(*box));
    }
    // The size grows by a quarter each frame and the frame joins in at one half. The 1 seen before
    // the first update is not drawn, as both parts are hidden.
    EXPECT_EQ(growth, (std::vector<std::string>{"B- 0.25", "BF 0.5", "BF 0.75", "BF 1"}));

    // Frame numbers (from 1) on which the typed text changes.
    std::vector<std::pair<int, std::string>> typed;
    // The count goes on from the four frames of growth, so the numbers below are frames since the
    // push.
    int frame = 4;
    std::string last;
    while (box->_state != ShowMessageBoxAction::STATE_WAITING && frame < 200) {
        if (frame == 8)
            pressKey(KEY_JUMP); // while typing: no effect, and flushed when typing ends
        actions->update(16);
        ++frame;
        if (box->getTextRequest()->getText() != last) {
            last = box->getTextRequest()->getText();
            typed.emplace_back(frame, last);
        }
    }
    // A character takes 3 frames: 4 + 3 = 7 for the first. After the full stop the next one comes
    // 18 frames later (13 to 31) and after the comma 13 (37 to 50). The trailing space is typed
    // too.
    EXPECT_EQ(typed, (std::vector<std::pair<int, std::string>>{{7, "H"},
                                                               {10, "Hi"},
                                                               {13, "Hi."},
                                                               {31, "Hi. "},
                                                               {34, "Hi. A"},
                                                               {37, "Hi. A,"},
                                                               {50, "Hi. A,b"},
                                                               {53, "Hi. A,b "}}));
    // Had the key pressed during typing been kept, it would close the box in these frames.
    for (int i = 0; i < 3; ++i)
        actions->update(16);
    EXPECT_EQ(box->_state, ShowMessageBoxAction::STATE_WAITING) << "waits for a key";

    pressKey(KEY_JUMP);
    actions->update(16);
    EXPECT_EQ(box->_state, ShowMessageBoxAction::STATE_DISAPPEARING);
    // The text goes at once, before the box starts to shrink around it.
    EXPECT_FALSE(box->getTextRequest()->isVisible());
    std::vector<std::string> shrink;
    for (int i = 0; i < 4; ++i) {
        actions->update(16);
        shrink.push_back(boxState(*box));
    }
    // The first frame only hides the border at full size, then the size falls by a quarter each
    // time. The background stays until the end.
    EXPECT_EQ(shrink, (std::vector<std::string>{"B- 1", "B- 0.75", "B- 0.5", "B- 0.25"}));
    EXPECT_TRUE(resumed.empty());
    EXPECT_EQ(actions->getActionCount(), 1);
    // The fifth frame brings the size to nothing: only now does the action finish, its box and
    // text leave the group and the waiting data is sent back.
    actions->update(16);
    EXPECT_TRUE(box->isFinished());
    EXPECT_EQ(actions->getActionCount(), 0);
    EXPECT_TRUE(effects->_items.empty());
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_EQ(textOf(resumed[0]->extra), "waiting");
}

TEST_F(Actions, HoldingDTypesACharacterAFrame)
{
    addEffects();
    Ref<ShowMessageBoxAction> box(new ShowMessageBoxAction());
    box->setText("abcdef");
    actions->pushAction(box);
    for (int i = 0; i < 4; ++i)
        actions->update(16);
    // Three updates give three characters while the key is held, where normal typing needs nine.
    Input::feedKey(KEY_ATTACK, true);
    actions->update(16);
    actions->update(16);
    actions->update(16);
    EXPECT_EQ(box->getTextRequest()->getText(), "abc");
    // The key state outlives this box, so it is released here and does not speed up typing in a
    // later test.
    Input::feedKey(KEY_ATTACK, false);
}

TEST_F(Actions, TextBoxPlacementAndWrapping)
{
    Ref<ShowMessageBoxAction> box(new ShowMessageBoxAction());
    // The size is set first because the alignments work out the position from it.
    box->setWidth(100);
    box->setHeight(40);
    struct Case
    {
        uint8_t code;
        float x, y;
    };
    // Code 1 leaves a margin of 8, 2 centres and 3 leaves the margin at the far side. For the
    // width, (220 - 100) / 2 = 60 and 220 - 100 - 8 = 112; for the height, (144 - 40) / 2 = 52 and
    // 144 - 40 - 8 = 96.
    for (const Case& c : {Case{1, 8, 8}, Case{2, 60, 52}, Case{3, 112, 96}}) {
        box->setXAlignment(c.code);
        box->setYAlignment(c.code);
        EXPECT_EQ(box->_xPos, c.x) << int(c.code);
        EXPECT_EQ(box->_yPos, c.y) << int(c.code);
    }
    box->setXAlignment(0);
    box->setYAlignment(4);
    EXPECT_EQ(box->_xPos, 112.0f) << "other codes change nothing";
    EXPECT_EQ(box->_yPos, 96.0f);

    // The C++ string holds a backslash and the letter n, as a script's text does, and not a line
    // feed.
    box->setText("one\\ntwo");
    EXPECT_EQ(box->_textToShow, "one\ntwo ") << "a backslash and n break the line";

    // Lines are wrapped by their width in pixels, so the font must be set before the text is.
    Draw::setFont(ImageFont::load("incbin::small-font.ttf", 9));
    box->setPadding(10);
    // The 20 is the padding of 10 on both sides, which leaves just the width of "aa  bb" for the
    // text. A third word does not fit and starts a new line.
    box->setWidth(float(Draw::textWidth("aa  bb")) + 20.0f);
    box->setText("aa bb cc\tdd");
    // The tab is dropped and does not part words, so "cc" and "dd" become one.
    EXPECT_EQ(box->_textToShow, "aa bb \nccdd ");
    box->setWidth(float(Draw::textWidth(" a")) + 20.0f);
    box->setText("a verylongword b");
    // The long word is wider than the line but is not split; it gets a line of its own and the
    // next word starts another.
    EXPECT_EQ(box->_textToShow, "a \nverylongword \nb ") << "a long word stands alone";
}

TEST_F(Actions, AScriptWaitsForItsTextBox)
{
    addEffects();
    engine->addFunction("say", new SayFunction());
    std::vector<std::string> notes;
    // Records its argument each time the script calls it, which shows how far the script has come.
    // A local class cannot capture variables, so the list is reached through a pointer.
    struct Note : ScriptEngineFunction
    {
        std::vector<std::string>* out = nullptr;
        Ref<Krell_Atom> call(Krell&, const Ref<Krell_Atom>& args) override
        {
            out->push_back(atomText(argAt(args.get(), 0)));
            return Krell::makeNil();
        }
    };
    Ref<Note> n(new Note());
    n->out = &notes;
    engine->addFunction("note", n);
    engine->runScript(engine->parseScript("(progn (note 'before) (say \"Ok.\") (note 'after))"),
                      nullptr);
    // Holding a reference lets the test ask whether the process finished after the engine has
    // dropped it.
    Ref<Krell_Process> p(engine->getProcesses().back());
    kernel->update(16);
    // Symbols are read in upper case, so 'before is noted as "BEFORE".
    EXPECT_EQ(notes, std::vector<std::string>{"BEFORE"});
    EXPECT_FALSE(p->isRunning()) << "paused by the box";
    int frames = 0;
    while (actions->getActionCount() > 0 && frames < 200) {
        // A press during typing is thrown away, so the key is pressed again every ten frames until
        // one falls in the waiting state.
        if (frames % 10 == 9)
            pressKey(KEY_ATTACK);
        kernel->update(16);
        ++frames;
        if (actions->getActionCount() > 0) {
            // As long as the box is open the script must not get past its "say" call.
            EXPECT_EQ(notes.size(), 1u) << "frame " << frames;
        }
    }
    EXPECT_LT(frames, 200);
    EXPECT_EQ(notes, (std::vector<std::string>{"BEFORE", "AFTER"}))
        << "resumed when the box closed, and run in the same frame";
    EXPECT_TRUE(p->isFinished());
    EXPECT_EQ(engine->getProcessCount(), 0);
}

// --- Bordered box and mark-up ------------------------------------------------------------

TEST_F(Actions, MarkupParameters)
{
    struct Case
    {
        const char* text;
        size_t start;
        const char* expected;
    };
    // The parameter starts after the last "[" before the first "]", counted from start, and loses
    // its blanks: "x[a[ 9 ]" gives "9". Without a "[" it begins at start itself, so "ab]c" gives
    // "ab", and without a "]" it is empty.
    for (const Case& c :
         {Case{"\\c[255, 0, 0]A", 2, "255,0,0"}, Case{"[1][2]", 0, "1"}, Case{"x[a[ 9 ]", 0, "9"},
          Case{"[1, 2", 0, ""}, Case{"ab]c", 0, "ab"}, Case{"[1][2]", 3, "2"}})
        EXPECT_EQ(getMarkupParameter(c.text, c.start), c.expected) << c.text;
}

TEST_F(Actions, MarkupTextDrawsColouredCharactersWithAShadow)
{
    openDisplay(440, 288, 220, 144);
    Draw::setFont(ImageFont::load("incbin::small-font.ttf", 9));
    // The ground is blue, so that neither the black of the shadow nor the white of the B can be
    // mistaken for it.
    Display::clear(0, 0, 255);
    drawMarkupText("\\c[255, 0, 0]A\\rB", 10, 10, 200, 16);
    // This is where the A ends: the text starts at x = 10, and the display is 440 wide for a
    // screen of 220, so positions double. White to the left of it would be a drawn control
    // character or an uncoloured A.
    const int split = 2 * (10 + Draw::textWidth("A"));
    int red = 0, black = 0, whiteRight = 0, whiteLeft = 0;
    for (uint32_t y = 0; y < 60; ++y)
        for (uint32_t x = 0; x < 80; ++x) {
            uint32_t p = pixel(int(x), int(y));
            red += p == 0xFF0000u;
            black += p == 0x000000u;
            (int(x) < split ? whiteLeft : whiteRight) += p == 0xFFFFFFu;
        }
    EXPECT_GT(red, 0) << "a red A";
    EXPECT_GT(black, 0) << "with a black shadow";
    EXPECT_GT(whiteRight, 0) << "then a white B";
    EXPECT_EQ(whiteLeft, 0) << "no control character drawn";
}

TEST_F(Actions, TheBoxBackgroundShrinksAboutItsCentreInsideANinePartFrame)
{
    openDisplay(440, 288, 220, 144);
    Ref<BorderedBoxRequest> box = BorderedBoxRequest::Create(10, 10, 42, 22);
    EXPECT_EQ(box->_backgroundAlpha, 0.9f);
    EXPECT_EQ(box->_alpha, 0.5f);
    EXPECT_EQ(box->_backgroundColor[0], 29);
    EXPECT_NE(box->_font, nullptr);
    box->setBackgroundColor(255, 0, 0)->setBackgroundAlpha(1.0f)->setBackgroundSize(0.5f);
    box->hideFrame();
    box->render(1.0, nullptr, 0);
    // Takes screen coordinates and doubles them for the display, which is twice as large each way.
    auto at = [](int x, int y) { return pixel(2 * x, 2 * y); };
    // The 40 x 20 inside at (11, 11) shrinks to 20 x 10 at (21, 16).
    EXPECT_EQ(at(21, 16), 0xFF0000u);
    // The shrunk background covers x 21 to 40 and y 16 to 25, so this is its last pixel, and the
    // three black ones below lie just outside an edge.
    EXPECT_EQ(at(40, 25), 0xFF0000u);
    EXPECT_EQ(at(20, 16), 0x000000u);
    EXPECT_EQ(at(41, 16), 0x000000u);
    EXPECT_EQ(at(21, 26), 0x000000u);
    // Rendering with an alpha needs another blend mode; it must be put back so that later drawing
    // is not affected.
    EXPECT_EQ(Draw::getBlend(), int(BLEND_MASK));

    // Frames of 4 x 4 pixels, each its own colour; the centre is never drawn.
    const std::string colours = "0=110000 1=220000 2=330000 3=440000 4=550000 5=660000 "
                                "6=770000 7=880000 8=990000";
    // Three rows of three tiles, numbered from the top left, so a pixel's colour tells which tile
    // was drawn there.
    Ref<Pixmap> strip = pixmapFrom({"000011112222", "000011112222", "000011112222", "000011112222",
                                    "333344445555", "333344445555", "333344445555", "333344445555",
                                    "666677778888", "666677778888", "666677778888", "666677778888"},
                                   colours);
    box->setBorderImage(Image::fromStrip(*strip, 4, 4, 0, 9));
    box->hideBackground()->showFrame();
    // Without clearing, the red background drawn before would still show in the middle, where
    // nothing is drawn now.
    Display::clear(0, 0, 0);
    box->render(1.0, nullptr, 0);
    // The box covers x 10 to 51 and y 10 to 31. With tiles of 4 pixels the corners take 10 to 13
    // and 48 to 51 across, so 11, 30 and 50 fall in the left, middle and right part; 11, 20 and 30
    // do the same downwards.
    EXPECT_EQ(at(11, 11), 0x110000u);
    EXPECT_EQ(at(30, 11), 0x220000u);
    EXPECT_EQ(at(50, 11), 0x330000u);
    EXPECT_EQ(at(11, 20), 0x440000u);
    // The centre tile's 0x550000 must not appear; the clear colour shows through.
    EXPECT_EQ(at(30, 20), 0x000000u);
    EXPECT_EQ(at(50, 20), 0x660000u);
    EXPECT_EQ(at(11, 30), 0x770000u);
    EXPECT_EQ(at(30, 30), 0x880000u);
    EXPECT_EQ(at(50, 30), 0x990000u);
    int vx, vy, vw, vh;
    Draw::getViewport(vx, vy, vw, vh);
    // A viewport left narrowed by the box would cut off whatever is drawn after it.
    EXPECT_EQ(vw, 220) << "the viewport is the whole screen again";
    EXPECT_EQ(vh, 144);
}
