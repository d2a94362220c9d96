#pragma once
// GameplayLoadingScreen: shows a progress bar while a loader thread fills
// the content database (when still empty) and reads the eleven categories'
// resource files (the resources load on first use). Once the loader is
// done, the main thread replaces this screen with a GameplayScreen.
//
// Threads: the loader writes the database, the resource manager, the bar
// (whose value is atomic), the hidden label (guarded) and the session; the
// main thread polls the finished flag, which the loader sets with release
// order after every loading step, and touches the loaded data only after
// it has seen it. The loader never calls the renderer.
//
// The loader never outlives what it uses: it stops between its files and
// resource files when asked, and the screen's end, the game's end and the
// process's end each ask it and wait for it (platform/BackgroundThread).
// Once it is done the main thread joins it, a moment's wait, before the
// gameplay screen comes. What it reads is built before it starts or never
// destroyed (categories), as exit may come while it reads.

#include "gfx/requests/ProgressBarRenderRequest.h"
#include "gfx/requests/TextRenderRequest.h"
#include "platform/BackgroundThread.h"
#include "platform/media/font/ImageFont.h"
#include "scripting/ContentDbService.h"
#include "scripting/GameSessionService.h"
#include "scripting/ResourceService.h"
#include "scripting/ScriptEngineService.h"
#include "scripting/screens/GameScreen.h"
#include "scripting/screens/ScreenManagerService.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace kestrix {

class GameplayLoadingScreen : public vt::GameScreen
{
    VT_CLASS(GameplayLoadingScreen, vt::GameScreen)
public:
    /// Stops the loader, if it still runs, and waits for it.
    ~GameplayLoadingScreen() override;

    void loadResources() override;
    /// The bar, the hidden label, then the loader thread.
    void enter() override;
    /// Taken off the stack before its level is in: asks the loader to stop
    /// and waits for it, as it uses services that may go once the screens
    /// have. A load stopped among the templates leaves the content
    /// database empty, so that the next load reads it whole.
    void leave() override;
    /// Once the loader is done: off the stack, and a new GameplayScreen on it.
    void update(float frameTime, int focusTaken, int covered) override;
    void handleInput() override;

    GameplayLoadingScreen* setText(const std::string& text);
    GameplayLoadingScreen* setProgress(float value);
    GameplayLoadingScreen* increaseProgress(float amount);
    /// The loader thread's entry: enterLevel of the screen given as data.
    static vt::Ref<vt::Object> backgroundLoader(const vt::Ref<vt::Object>& data);
    /// The loading sequence, on the loader thread.
    void enterLevel();
    void loadResourceFile(const std::string& category, float amount, const std::string& unused);

    /// The eleven resource categories, in loading order.
    static const std::vector<std::string>& categories();

    [[nodiscard]] bool isFinished() const { return _isFinished.load(std::memory_order_acquire); }
    [[nodiscard]] float getProgress() const { return _progress.load(std::memory_order_acquire); }

    vt::Ref<vt::ContentDbService> _contentService;
    vt::Ref<vt::ResourceService> _resourceService;
    vt::Ref<vt::GameSessionService> _sessionDbService;
    vt::Ref<vt::ScriptEngineService> _scriptDbService; // not used
    vt::Ref<vt::ScreenManagerService> _screenManager;
    std::unique_ptr<vt::BackgroundThread> _loadThread;
    std::atomic<bool> _isFinished{false};
    int32_t _totalAssets = 0;  // not used
    int32_t _loadedAssets = 0; // not used
    vt::Ref<vt::ImageFont> _font;
    vt::Ref<vt::ProgressBarRenderRequest> _bar;
    vt::Ref<vt::TextRenderRequest> _label;
    std::atomic<float> _progress{0.0f};
    /// The loader is reading the templates; read after it is joined.
    bool _fillingContent = false;
};

} // namespace kestrix
