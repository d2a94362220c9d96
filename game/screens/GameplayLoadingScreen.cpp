#include "game/screens/GameplayLoadingScreen.h"

#include "content/ContentDb.h"
#include "game/DataLimits.h"
#include "game/screens/GameplayScreen.h"
#include "platform/System.h"
#include "platform/Time.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/Input.h"

#include <algorithm>

namespace kestrix {

using namespace vt;

const std::vector<std::string>& GameplayLoadingScreen::categories()
{
    // Never destroyed: the loader reads it, and exit may come while it does
    // (platform/BackgroundThread.h).
    static const auto* all = new std::vector<std::string>{
        "backgrounds", "decorators", "enemies", "entities", "items", "levels",
        "music",       "particles",  "sounds",  "tilesets", "ui"};
    return *all;
}

GameplayLoadingScreen::~GameplayLoadingScreen()
{
    // The last reference may go on the loader's own thread, when the game
    // let go of the screen first: the thread object then only lets it end.
    _loadThread.reset();
}

void GameplayLoadingScreen::loadResources()
{
    _font = ImageFont::load("incbin::small-font.ttf", 9);
}

void GameplayLoadingScreen::enter()
{
    _bar = ProgressBarRenderRequest::Create(5, 134, 210, 5);
    _bar->setBackgroundColor(60, 121, 73);
    _bar->setBarColor(70, 169, 70);
    _bar->setBorderColor(49, 80, 64);
    _bar->setBorderThickness(1); // stays off: nothing shows the border
    _label = TextRenderRequest::Create("loading", 9, 128);
    _label->setFontColor(255, 255, 255)->setFont(_font);
    add(_bar, "");
    add(_label, "");
    _label->hide(); // nothing shows it again
    Ref<Object> self(this);
    // For its screen manager: the game that owns that stops it at its end.
    _loadThread = std::make_unique<BackgroundThread>([self] { backgroundLoader(self); },
                                                     _screenManager.get());
}

void GameplayLoadingScreen::leave()
{
    if (!_loadThread)
        return;
    _loadThread->requestStop();
    _loadThread->join();
    // Stopped among the templates: the next load would take the ones read
    // so far for all of them, and read no more.
    if (_fillingContent && _contentService)
        _contentService->_db = ContentDb::Create();
    _fillingContent = false;
}

Ref<Object> GameplayLoadingScreen::backgroundLoader(const Ref<Object>& data)
{
    if (auto* screen = dynamic_cast<GameplayLoadingScreen*>(data.get()))
        screen->enterLevel();
    return nullptr;
}

void GameplayLoadingScreen::enterLevel()
{
    setText("content_db");
    const bool fresh = _contentService->getContentDb()->countObjectTemplates() == 0;
    if (fresh) {
        _fillingContent = true;
        _contentService->addComponentsFile("data/content_db/components.vask");
        _contentService->addTemplateDirectory("data/content_db/");
        _contentService->loadContent();
        _fillingContent = false;
    }
    increaseProgress(0.1f);
    setText("resource_db");
    for (const std::string& category : categories()) {
        BackgroundThread::stopPoint();
        loadResourceFile(category, 0.04f, "");
    }
    BackgroundThread::stopPoint();
    // Checked once the resources are known: templates name sprites.
    if (fresh)
        datalimits::checkContent(*_contentService->getContentDb(), _resourceService->getManager());
    setText("Audio");
    setText("Loading complete");
    setProgress(1.0f);
    delay(50);
    // The start time before the flag: the main thread reads the session only
    // after it has seen the flag.
    _sessionDbService->setInt("stats.start_time", int64_t(millis()));
    _isFinished.store(true, std::memory_order_release);
}

void GameplayLoadingScreen::loadResourceFile(const std::string& category, float amount,
                                             const std::string&)
{
    std::string path = applicationDirectory() + "/data/resource_db/" + category + "/resources.vask";
    const std::vector<std::string>& loaded = _resourceService->getLoadedFiles();
    if (std::find(loaded.begin(), loaded.end(), path) == loaded.end())
        _resourceService->loadResourceFile(path, true);
    setText("resource_db://" + category);
    increaseProgress(amount);
}

GameplayLoadingScreen* GameplayLoadingScreen::setText(const std::string& text)
{
    if (_label)
        _label->setText(text);
    return this;
}

GameplayLoadingScreen* GameplayLoadingScreen::setProgress(float value)
{
    _progress.store(value, std::memory_order_release);
    if (_bar)
        _bar->setPercentage(value);
    return this;
}

GameplayLoadingScreen* GameplayLoadingScreen::increaseProgress(float amount)
{
    return setProgress(_progress.load(std::memory_order_acquire) + amount);
}

void GameplayLoadingScreen::update(float frameTime, int focusTaken, int covered)
{
    GameScreen::update(frameTime, focusTaken, covered);
    if (!isFinished())
        return;
    // Its last steps after the flag take a moment; then it holds nothing.
    if (_loadThread)
        _loadThread->join();
    Ref<GameplayLoadingScreen> keep(this);
    exitScreen();
    _screenManager->addScreen(Ref<GameScreen>(new GameplayScreen()), 1);
}

void GameplayLoadingScreen::handleInput()
{
    if (Input::keyHit(VK_ESCAPE))
        immediateExit(0);
}

} // namespace kestrix
