/*
 * Finds out which functions and event handlers of the game's scripts run, by splicing a marker
 * call into their live code. Sources are parsed first, and each definition is listed under a key:
 * a function's name, or a handler's event and printed body. watch() then has to be called again
 * and again as the game goes on; it binds the observer in the interpreter and wraps the closures
 * and handlers whose keys are listed. A marker carries a number that leads through _keys to the
 * definition it marks as run. Whatever runs before it is wrapped goes unnoticed.
 */
#include "drive/ScriptCoverage.h"

#include "components/ScriptableComponent.h"
#include "content/ContentDb.h"
#include "entities/Entity.h"
#include "entities/EntityManager.h"
#include "entities/World.h"
#include "framework/EventService.h"
#include "lisp/Callable.h"
#include "lisp/Environment.h"
#include "lisp/Krell.h"
#include "platform/fs/FileSystem.h"
#include "platform/stream/Stream.h"
#include "platform/text/Text.h"
#include "scripting/ScriptWrapper.h"
#include "scripting/functions/EventName.h"

namespace kxdrive {

using namespace vt;

namespace {

/// The observer's name in the game's interpreter: nothing of the game's own
/// could be called so.
const char* const kObserver = "drive-script-ran";

/// Marks the definition its one argument numbers as run.
class RanObserver : public Krell_Callable
{
public:
    // Both tables are held by shared pointer, because the interpreter keeps this object and may
    // run a marker after the ScriptCoverage is gone.
    RanObserver(std::shared_ptr<ScriptCoverage::Definitions> definitions,
                std::shared_ptr<std::vector<std::string>> keys)
        : _definitions(std::move(definitions)), _keys(std::move(keys))
    {
    }
    Ref<Krell_Atom> call(Krell&, const Ref<Krell_Atom>& args) override
    {
        const Krell_Atom* n = args ? args->getCar() : nullptr;
        // A number outside _keys marks nothing. The keys there were taken from _definitions, so
        // the lookup by [] adds no new entry.
        if (n && n->atom_type == Krell_Atom::ATOM_TYPE_INTEGER && n->value_number >= 0 &&
            size_t(n->value_number) < _keys->size())
            (*_definitions)[(*_keys)[size_t(n->value_number)]].ran = true;
        return Krell::makeNil();
    }

private:
    std::shared_ptr<ScriptCoverage::Definitions> _definitions;
    std::shared_ptr<std::vector<std::string>> _keys;
};

/// The game's add-event-listener, then the observer laid over what it
/// registered, before anything can fire it.
class ObservedRegistration : public Krell_Callable
{
public:
    // The coverage and the game are held by reference: both must live as long as scripts can call
    // this binding.
    ObservedRegistration(Ref<Krell_Callable> original, ScriptCoverage& coverage, SteeredGame& game)
        : _original(std::move(original)), _coverage(coverage), _game(game)
    {
    }
    Ref<Krell_Atom> call(Krell& lisp, const Ref<Krell_Atom>& args) override
    {
        // The order matters: only after the original has run is the new handler among those that
        // wrapHandlers goes through. The script gets the original's result unchanged.
        Ref<Krell_Atom> result = _original->call(lisp, args);
        _coverage.wrapHandlers(_game, lisp);
        return result;
    }

private:
    Ref<Krell_Callable> _original;
    ScriptCoverage& _coverage;
    SteeredGame& _game;
};

// The comparison is exact and a null atom is no match; the callers here give names in capitals.
bool isSymbol(const Krell_Atom* atom, const char* upper)
{
    return atom && atom->atom_type == Krell_Atom::ATOM_TYPE_SYMBOL && atom->value_symbol == upper;
}

/// The elements of a list (those of its proper part).
std::vector<Krell_Atom*> elements(Krell_Atom* list)
{
    // Null, or an atom that is no pair, gives an empty vector. The pointers are borrowed, so the
    // list must outlive them.
    std::vector<Krell_Atom*> all;
    for (Krell_Atom* at = list; at && at->isPairAtom(); at = at->getCdr())
        all.push_back(at->getCar());
    return all;
}

/// x of (QUOTE x); the atom itself otherwise.
Krell_Atom* unquoted(Krell_Atom* atom)
{
    std::vector<Krell_Atom*> parts = elements(atom);
    return parts.size() == 2 && isSymbol(parts[0], "QUOTE") ? parts[1] : atom;
}

std::string handlerKey(const std::string& event, const Krell_Atom* body)
{
    // A handler in the sources and the live one are matched by this text alone, so the key must be
    // made from the body before a marker goes into it.
    return event + " " + Krell::expressionToString(body);
}

} // namespace

ScriptCoverage::ScriptCoverage(const std::string& scriptFolder)
{
    // Subfolders are not entered: they are no files and are passed over.
    for (const std::string& name : listDirectory(scriptFolder)) {
        std::string text;
        const std::string path = scriptFolder + "/" + name;
        // As the engine loads them: files marked to be skipped are not its scripts.
        if (fileType(path) == FileType::File && loadText(path, text) &&
            !startsWith(text, ";;;###skip-autoload"))
            readScript(text, path);
    }
}

void ScriptCoverage::readScript(const std::string& text, const std::string& where)
{
    // A reader of its own: the game's keeps its place in what it reads.
    Ref<Krell> reader(new Krell());
    // The first form comes from parseExpression, the rest of the same text from readExpression,
    // until it gives null.
    for (Ref<Krell_Atom> form = reader->parseExpression(text); form;
         form = reader->readExpression(nullptr))
        collect(form.get(), where, true);
}

void ScriptCoverage::collect(Krell_Atom* form, const std::string& where, bool topLevel)
{
    const std::vector<Krell_Atom*> parts = elements(form);
    if (parts.empty())
        return;
    // Takes (define (name ...) body) and leaves (define name value) alone, whose second part is no
    // pair. Inner functions are left out, as wrapFunctions looks names up from the interpreter's
    // environment. Under a repeated name the first place found is kept.
    if (topLevel && parts.size() > 2 && isSymbol(parts[0], "DEFINE") && parts[1]->isPairAtom() &&
        parts[1]->getCar() && parts[1]->getCar()->isSymbolAtom())
        _definitions->emplace(parts[1]->getCar()->value_symbol, Definition{true, where});
    if (parts.size() == 4 && isSymbol(parts[0], "ADD-EVENT-LISTENER")) {
        // The third element is the event and the fourth the handler. Their quotes are taken off so
        // that the key equals the one made from the live handler's event and body.
        const std::string event = eventNameOf(unquoted(parts[2]));
        _definitions->emplace(handlerKey(event, unquoted(parts[3])), Definition{false, where});
    }
    // Going into each part finds listeners registered inside functions or other handlers as well.
    for (Krell_Atom* part : parts)
        collect(part, where, false);
}

void ScriptCoverage::readTemplates(const ContentDb& db)
{
    for (const Ref<EntityTemplate>& t : db._objectTemplateList) {
        Ref<ComponentTemplate> scriptable = t->getComponentTemplate("scriptable");
        // A template without the component is treated like one with an empty script.
        const std::string script = scriptable ? scriptable->getFieldValue("script") : "";
        if (!script.empty())
            readScript(script, "the template " + t->getName() + " (" + t->describeSource() + ")");
    }
}

int ScriptCoverage::idOf(const std::string& key)
{
    // A key keeps its index, since nothing here removes or reorders keys; the numbers already
    // spliced into running code rely on that.
    for (size_t i = 0; i < _keys->size(); ++i)
        if ((*_keys)[i] == key)
            return int(i);
    _keys->push_back(key);
    return int(_keys->size() - 1);
}

void ScriptCoverage::bindObserver(Krell& lisp, SteeredGame& game)
{
    Krell_Environment* env = lisp.getEnvironment();
    // The observer goes into the outermost environment, where markers can find it from the scopes
    // nested in it. Without a root of its own the current environment serves.
    Krell_Environment* root = env ? (env->getRoot() ? env->getRoot() : env) : nullptr;
    if (!root)
        return;
    root->set(lisp.makeSymbol(kObserver).get(),
              Krell::MakeCallable(Ref<Krell_Callable>(new RanObserver(_definitions, _keys))));
    // Replaced where the engine bound it.
    Ref<Krell_Atom> name = lisp.makeSymbol("add-event-listener");
    // Looks outwards for the nearest environment that itself holds a built-in under this name and
    // replaces it there only. The old built-in is handed to the wrapper before set() overwrites
    // the binding.
    for (Krell_Environment* at = env; at; at = at->getParent()) {
        Krell_Atom* bound = at->findHere(name->nameKey());
        if (!bound || !bound->value_builtin)
            continue;
        at->set(name.get(), Krell::MakeCallable(Ref<Krell_Callable>(
                                new ObservedRegistration(bound->value_builtin, *this, game))));
        break;
    }
}

namespace {

/// (drive-script-ran id)
Ref<Krell_Atom> marker(Krell& lisp, int id)
{
    return Krell::cons(lisp.makeSymbol(kObserver),
                       Krell::cons(Krell::MakeInt(id), Krell::makeNil()));
}

} // namespace

void ScriptCoverage::wrapFunctions(Krell& lisp)
{
    Krell_Environment* env = lisp.getEnvironment();
    if (!env)
        return;
    for (const auto& [name, definition] : *_definitions) {
        if (!definition.function)
            continue;
        // Looked up anew on each call: when a script defines the function again, the new closure
        // is not in _observed yet and gets its own marker.
        Ref<Krell_Atom> closure = env->get(lisp.makeSymbol(name).get());
        if (!closure || !closure->isAtomType(Krell_Atom::ATOM_TYPE_CLOSURE) ||
            _observed.count(closure.get()))
            continue;
        // The body is the closure's cdr, run form by form: the mark first.
        closure->cdr(Krell::cons(marker(lisp, idOf(name)), Ref<Krell_Atom>(closure->getCdr())));
        // _observed knows atoms by address only. Holding a reference keeps the atom alive, so that
        // its address cannot pass to a new atom, which would then be taken for one already
        // wrapped.
        _observed.insert(closure.get());
        _held.push_back(closure);
    }
}

void ScriptCoverage::wrapHandler(Krell& lisp, ScriptWrapper& handler)
{
    Krell_Atom* body = handler.getBody();
    // A body wrapped by an earlier call is in _observed and is left alone; without that, markers
    // would pile up. A handler with no event has no key.
    if (!body || _observed.count(body) || handler.getEvents().empty())
        return;
    const std::string key = handlerKey(handler.getEvents().front(), body);
    if (!_definitions->count(key))
        return; // not one of data/'s
    Ref<Krell_Atom> mark = marker(lisp, idOf(key));
    Ref<Krell_Atom> wrapped;
    const std::vector<Krell_Atom*> parts = elements(body);
    // The marker goes behind the test, so a handler that is called but whose test fails does not
    // count as run: (when ready (open)) becomes (when ready (drive-script-ran 3) (open)) for the
    // number 3. With two parts or more the second cdr can be taken. The cells of the work are
    // shared, not copied.
    if (parts.size() >= 2 && isSymbol(parts[0], "WHEN")) {
        // (when test . work) -> (when test mark . work)
        wrapped =
            Krell::cons(Ref<Krell_Atom>(parts[0]),
                        Krell::cons(Ref<Krell_Atom>(parts[1]),
                                    Krell::cons(mark, Ref<Krell_Atom>(body->getCdr()->getCdr()))));
    } else {
        // (progn mark body), PROGN marked as the reader marks it (reading
        // here would take the reader from a script being loaded).
        Ref<Krell_Atom> progn = lisp.makeSymbol("progn");
        progn->special_symbol = Krell_Atom::SYMBOL_PROGN;
        wrapped = Krell::cons(
            progn, Krell::cons(mark, Krell::cons(Ref<Krell_Atom>(body), Krell::makeNil())));
    }
    handler.setBody(wrapped);
    // It is the new list that is recorded, since getBody() is what the next call compares.
    _observed.insert(wrapped.get());
    _held.push_back(wrapped);
}

void ScriptCoverage::watch(SteeredGame& game)
{
    Krell* lisp = game._scriptService ? game._scriptService->getLisp() : nullptr;
    if (!lisp || !lisp->getEnvironment())
        return;
    // Binding once for each interpreter matters: a second time, the add-event-listener found would
    // be the wrapper itself, and it would be wrapped again. Another interpreter gets its own
    // binding.
    if (lisp != _boundIn) {
        bindObserver(*lisp, game);
        _boundIn = lisp;
    }
    // The loader's thread fills the database: it is read once that is over.
    bool loading = false;
    for (const Ref<GameScreen>& screen : game.screens()->getScreens())
        loading = loading || screen->getClass()->getName() == "GameplayLoadingScreen";
    ContentDb* db = game._contentService ? game._contentService->getContentDb() : nullptr;
    // Handlers written in templates are recognised only from here on, as their keys are not listed
    // before. An empty database leaves the flag unset, and a later call tries again.
    if (!_templatesRead && !loading && db && db->countObjectTemplates() > 0) {
        readTemplates(*db);
        _templatesRead = true;
    }
    // Repeated on each call, because functions and handlers keep appearing while scripts load and
    // entities spawn.
    wrapFunctions(*lisp);
    wrapHandlers(game, *lisp);
}

void ScriptCoverage::wrapHandlers(SteeredGame& game, Krell& lispRef)
{
    Krell* lisp = &lispRef;
    if (game._gameEventService)
        for (const auto& [name, bag] : game._gameEventService->_handlers)
            for (int i = 0; bag && i < bag->getSize(); ++i)
                if (auto* h = dynamic_cast<EventHandler*>(bag->get(i)))
                    if (auto* w = dynamic_cast<ScriptWrapper*>(h->_caller.get()))
                        wrapHandler(*lisp, *w);
    // Handlers also sit as triggers in the scriptable components of entities. Those of an entity
    // not active now are reached by a later call that finds it active.
    World* world = game._entityService ? game._entityService->getWorld() : nullptr;
    ObjectBag* all = world ? world->getEntityManager()->getActiveEntities() : nullptr;
    for (int i = 0; all && i < all->getSize(); ++i) {
        auto* e = dynamic_cast<Entity*>(all->get(i));
        auto* scriptable = e ? e->getComponent<kestrix::ScriptableComponent>() : nullptr;
        for (int k = 0; scriptable && k < scriptable->_triggers->getSize(); ++k)
            if (auto* w = dynamic_cast<ScriptWrapper*>(scriptable->_triggers->get(k)))
                wrapHandler(*lisp, *w);
    }
}

std::vector<std::string> ScriptCoverage::neverRan() const
{
    // A definition that was never met live is listed too, since only its marker sets `ran`. The
    // list means something only after the game has been watched through its run.
    std::vector<std::string> missed;
    for (const auto& [key, d] : *_definitions)
        if (!d.ran)
            missed.push_back((d.function ? "the function " : "the handler of ") + key + " in " +
                             d.where);
    return missed;
}

size_t ScriptCoverage::functionCount() const
{
    size_t n = 0;
    for (const auto& [key, d] : *_definitions)
        n += d.function ? 1 : 0;
    return n;
}

size_t ScriptCoverage::handlerCount() const
{
    // Each definition is either a function or a handler, so the rest are handlers.
    return _definitions->size() - functionCount();
}

} // namespace kxdrive
