#pragma once
// Where an entity's script stands, for the lines about its failures and
// the values it gives the game: the template of the content database that
// defines the script's text, with that template's file and line.

#include "scripting/ScriptOrigin.h"

#include <string>

namespace vt {
class ContentDb;
class Entity;
class GameKernel;
} // namespace vt

namespace kestrix {

/// "template \"sign_base\", file F, line 46": the template that defines the
/// script text (the first in the database's order whose parent does not
/// pass the same text down to it); "" when no template holds the text (a
/// script given at run time) or there is no database.
[[nodiscard]] std::string scriptSource(const vt::ContentDb* db, const std::string& script);

/// The origin of an entity's own script: what = "the script of entity
/// \"tag\"", source = scriptSource, owner = the entity.
[[nodiscard]] vt::ScriptOrigin
entityScriptOrigin(const vt::Entity& entity, const std::string& script, const vt::ContentDb* db);

/// The content database of the kernel's "ContentDbService"; Null without one.
[[nodiscard]] vt::ContentDb* contentDbOf(const vt::GameKernel* kernel);

} // namespace kestrix
