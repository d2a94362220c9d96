/*
 * Keeps the game's shared values in one map and answers typed reads from it. The service forwards
 * its calls to the session it holds, and text and integer reads both end in the same lookup. A
 * reset swaps that session, so callers keep using the same service.
 */
#include "scripting/GameSessionService.h"

#include "platform/Time.h"
#include "platform/text/Text.h"

namespace vt {

Ref<Object> GameSession::get(const std::string& key) const
{
    auto it = _data.find(key);
    return it == _data.end() ? nullptr : it->second;
}

void GameSession::set(const std::string& key, Ref<Object> value)
{
    _data[key] = std::move(value);
}

std::string GameSession::getString(const std::string& key) const
{
    Ref<Object> v = get(key);
    auto* s = dynamic_cast<StringObject*>(v.get());
    return s ? s->text() : std::string();
}

int64_t GameSession::getInt(const std::string& key) const
{
    return textToInt(getString(key));
}

void GameSession::start()
{
    _currentStart = int64_t(millis());
}
void GameSession::stop()
{
    // Adds the milliseconds since the latest start: a start at 5000 and a stop at 8000 add 3000.
    // Each stop needs a start of its own, since the mark stays and would be counted from again.
    _playTime += int64_t(millis()) - _currentStart;
}

GameSessionService::GameSessionService() : _session(new GameSession()) {}

std::string GameSessionService::getString(const std::string& key) const
{
    return _session->getString(key);
}

int64_t GameSessionService::getInt(const std::string& key) const
{
    return _session->getInt(key);
}

void GameSessionService::set(const std::string& key, Ref<Object> value)
{
    _session->set(key, std::move(value));
}

void GameSessionService::copy(const std::string& fromKey, const std::string& toKey)
{
    set(toKey, get(fromKey));
}

void GameSessionService::setInt(const std::string& key, int64_t value)
{
    set(key, box(intToText(value)));
}

Ref<Object> GameSessionService::get(const std::string& key) const
{
    return _session->get(key);
}

// Reference counting frees the old session as soon as nothing holds it, so
// no separate reclamation pass is needed.
void GameSessionService::reset()
{
    // The play time starts again from 0 too. A raw pointer from getSession does not keep the old
    // session alive.
    _session = new GameSession();
}

} // namespace vt
