#pragma once
// The game session: texts under case-sensitive keys, shared by screens,
// systems and actions (the current level, start positions, statistics,
// power-ups taken). Integers are stored as decimal text; an absent key or
// one holding something other than text reads as "" and 0.

#include "framework/GameService.h"

#include <map>
#include <string>

namespace vt {

class GameSession : public Object
{
    VT_CLASS(GameSession, Object)
public:
    [[nodiscard]] virtual std::string getString(const std::string& key) const;
    [[nodiscard]] virtual int64_t getInt(const std::string& key) const;
    /// Null when absent.
    [[nodiscard]] virtual Ref<Object> get(const std::string& key) const;
    /// Inserts or replaces; Null is allowed.
    virtual void set(const std::string& key, Ref<Object> value);
    virtual void start();
    virtual void stop();

    [[nodiscard]] const std::map<std::string, Ref<Object>>& getData() const { return _data; }

    std::map<std::string, Ref<Object>> _data;
    std::string _createdAt;
    int64_t _playTime = 0;
    int64_t _currentStart = 0;
};

class GameSessionService : public GameService
{
    VT_CLASS(GameSessionService, GameService)
public:
    GameSessionService();

    [[nodiscard]] GameSession* getSession() const { return _session.get(); }
    [[nodiscard]] std::string getString(const std::string& key) const;
    [[nodiscard]] int64_t getInt(const std::string& key) const;
    void set(const std::string& key, Ref<Object> value);
    /// An absent source stores Null under the target.
    void copy(const std::string& fromKey, const std::string& toKey);
    /// Stores the decimal text.
    void setInt(const std::string& key, int64_t value);
    [[nodiscard]] Ref<Object> get(const std::string& key) const;
    /// Replaces the session with a new, empty one.
    void reset();

    Ref<GameSession> _session;
};

/// A session service only the global-flag script functions look up; the
/// game never registers it.
class SessionDbService : public GameSessionService
{
    VT_CLASS(SessionDbService, GameSessionService)
};

} // namespace vt
