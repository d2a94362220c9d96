#include "scripting/ScriptEngineService.h"

#include "framework/File_Util.h"
#include "framework/GameKernel.h"
#include "framework/Problems.h"
#include "lisp/Exceptions.h"
#include "lisp/Watchdog.h"
#include "platform/EventPump.h"
#include "platform/Exception.h"
#include "platform/System.h"
#include "platform/Time.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/Input.h"
#include "platform/stream/Stream.h"
#include "platform/text/Text.h"
#include "platform/zip/ZipArchive.h"

#include <algorithm>

namespace vt {

const std::vector<ScriptEngineService::FunctionEntry>& ScriptEngineService::scriptFunctions()
{
    static const std::vector<FunctionEntry> table = {
        {"process:send-signal", "SendProcessSignalFunction"},
        {"kernel:send-signal", "KernelSendSignalFunction"},
        {"world:send-signal", "WorldSendSignalFunction"},
        {"map:send-signal", "MapSendSignalFunction"},
        {"atmosphere:send-signal", "AtmosphereSendSignalFunction"},
        {"push-screen-effect", "PushScreenEffectFunction"},
        {"add-event-listener", "AddEventListenerFunction"},
        {"emit-event", "EmitEventFunction"},
        {"move-entity", "MoveEntityFunction"},
        {"entity-get-properties", "EntityGetPropertiesFunction"},
        {"entity-set-property", "EntitySetPropertyFunction"},
        {"display-textbox", "DisplayTextboxFunction"},
    };
    return table;
}

ScriptEngineService::ScriptEngineService() = default;

// --- Interpreter access ----------------------------------------------------------

Krell_Environment* ScriptEngineService::getEnvironment() const
{
    return _lisp ? _lisp->getEnvironment() : nullptr;
}

void ScriptEngineService::addFunction(const std::string& name, Ref<ScriptEngineFunction> function)
{
    if (name.empty())
        throw Exception("Invalid function name");
    if (!function)
        throw Exception("Invalid function handler");
    function->setKernel(_kernelInformation ? _kernelInformation->getKernel() : nullptr);
    function->afterInit();
    _lisp->addFunction(name, function);
}

void ScriptEngineService::loadFile(const std::string& path)
{
    // What Krell::loadFile does, read here form by form so that a failure
    // can say where it stands.
    Ref<Stream> stream = readStream(path);
    if (!stream)
        throw Exception("Could not open stream: " + path);
    const std::string text = Krell::readAll(*stream);
    stream->close();
    loadSource(text, path);
}

namespace {

/// "line L, column C" of a position in the lexer's buffer, or "at the end
/// of the file".
std::string placeOf(const Krell_Lexer* lexer, int position)
{
    if (!lexer || position + 1 >= lexer->getLength()) // the NUL that ends every text read
        return "at the end of the file";
    const auto [line, column] = lexer->lineAndColumnOf(position);
    return "line " + intToText(line) + ", column " + intToText(column);
}

/// The printed form, cut short.
std::string briefForm(const Krell_Atom* form)
{
    constexpr size_t kLongest = 60;
    std::string text = Krell::expressionToString(form);
    if (text.size() > kLongest)
        text = text.substr(0, kLongest) + " ...";
    return text;
}

} // namespace

namespace {

const std::string kByteOrderMark = "\xEF\xBB\xBF";

/// The text without a byte-order mark at its head, as an editor may save
/// it: the reader would take the mark for a symbol's name.
std::string withoutByteOrderMark(const std::string& text)
{
    return startsWith(text, kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
}

} // namespace

void ScriptEngineService::loadSource(const std::string& rawText, const std::string& name)
{
    const std::string text = withoutByteOrderMark(rawText);
    // Each expression in the environment current when loading began, which
    // is current again afterwards.
    Ref<Krell_Environment> env(_lisp->getEnvironment());
    struct PutBack
    {
        Krell& k;
        Ref<Krell_Environment> environment;
        ~PutBack() { k.setEnvironment(std::move(environment)); }
    } saved{*_lisp, env};
    for (Ref<Krell_Atom> e = readForm(text, name, true); e; e = readForm(text, name, false)) {
        const std::string where = placeOf(_lisp->getLexer(), _lisp->getFormStart());
        const ScriptOrigin origin{"the top-level form", "file " + name + ", " + where, name};
        try {
            ScriptOrigin::Scope scope(origin);
            _lisp->evaluateExpression(e, env);
        } catch (const Krell_LimitException& limit) {
            // A runaway form is the form's fault alone: the scripts load on
            // and the game starts, without what it did not finish.
            reportFailure({"the top-level form " + briefForm(e.get()), origin.source, name}, "",
                          limit);
        } catch (...) {
            reportProblem("In script " + name + ", " + where + ", evaluating the top-level form " +
                          briefForm(e.get()) + ":");
            throw;
        }
    }
}

Ref<Krell_Atom> ScriptEngineService::readForm(const std::string& text, const std::string& name,
                                              bool first)
{
    try {
        return first ? _lisp->parseExpression(text) : _lisp->readExpression(nullptr);
    } catch (...) {
        const Krell_Lexer* lexer = _lisp->getLexer();
        const int at = lexer ? lexer->getTokenStart() : 0;
        const int start = _lisp->getFormStart();
        std::string line = "In script " + name + ", " + placeOf(lexer, at) + ", reading ";
        line += at == start ? std::string("a top-level form:")
                            : "the top-level form that begins at " + placeOf(lexer, start) + ":";
        reportProblem(line);
        throw;
    }
}

void ScriptEngineService::setEnvironmentString(const std::string& name, const std::string& value,
                                               Krell_Environment* env)
{
    Krell_Environment* target = env ? env : getEnvironment();
    if (target)
        target->set(_lisp->makeSymbol(name).get(), Krell::MakeString(value));
}

Ref<Krell_Atom> ScriptEngineService::parseScript(const std::string& source)
{
    return _lisp->parseExpression(source);
}

bool ScriptEngineService::parsedScriptHasMore()
{
    try {
        return bool(_lisp->readExpression(nullptr));
    } catch (const std::exception&) {
        return true;
    }
}

Ref<Krell_Atom> ScriptEngineService::buildAndRunScript(const std::string& source,
                                                       Ref<Krell_Environment> env)
{
    return evaluateExpression(parseScript(source), std::move(env));
}

Ref<Krell_Atom> ScriptEngineService::evaluateExpression(Ref<Krell_Atom> expression,
                                                        Ref<Krell_Environment> env)
{
    // A function called by the outermost form leaves its own environment
    // current; the engine's callers step out of the environment they gave,
    // so the evaluation ends in that one (or stepping out would land in the
    // script's own environment, cut off from everything the scripts define).
    Ref<Krell_Environment> in = env ? env : Ref<Krell_Environment>(getEnvironment());
    Ref<Krell_Atom> result = _lisp->evaluateExpression(std::move(expression), in);
    _lisp->setEnvironment(std::move(in));
    return result;
}

void ScriptEngineService::resetKrell()
{
    _lisp->reset();
}

void ScriptEngineService::stepOutOfEnvironment()
{
    Krell_Environment* env = getEnvironment();
    if (env && env->getParent())
        _lisp->setEnvironment(Ref<Krell_Environment>(env->getParent()));
}

// --- Processes ---------------------------------------------------------------------

namespace {

/// Which script an origin names: what runs and where its text stands, not
/// the process (a handler runs as a new one at each event).
std::string scriptKey(const ScriptOrigin& origin)
{
    return origin.what + "\n" + origin.source;
}

} // namespace

int ScriptEngineService::runScript(Ref<Krell_Atom> expression, Ref<Krell_Environment> env,
                                   ScriptOrigin origin)
{
    if (skipStopped(origin))
        return 0;
    if (!origin.empty()) {
        auto known = _processesOfScript.find(scriptKey(origin));
        if (known != _processesOfScript.end() && known->second >= kMostProcessesOfAScript) {
            reportFailure(origin, "",
                          Exception(intToText(kMostProcessesOfAScript) +
                                    " processes of it are running already, the most one script "
                                    "may keep; it starts no more until one of them ends"));
            return 0;
        }
    }
    Ref<Krell_Process> p = _lisp->createProcess(std::move(expression), std::move(env));
    _addProcess(p);
    if (!origin.empty()) {
        ++_processesOfScript[scriptKey(origin)];
        _origins[p->getPID()] = std::move(origin);
    }
    p->getEnvironment()->set(p->makeSymbol("%pid%").get(), Krell::MakeInt(p->getPID()));
    p->startProcess();
    return 0;
}

Krell_Process* ScriptEngineService::getProcess(int id) const
{
    auto it = _processLookup.find(intToText(id));
    return it == _processLookup.end() ? nullptr : it->second.get();
}

void ScriptEngineService::stopProcess(int id)
{
    if (Krell_Process* p = getProcess(id))
        p->stopProcess();
}

void ScriptEngineService::resumeProcess(int id)
{
    if (Krell_Process* p = getProcess(id))
        p->resume();
}

void ScriptEngineService::killProcess(int id)
{
    if (Ref<Krell_Process> p{getProcess(id)}) {
        p->stopProcess();
        _removeProcess(p.get());
    }
}

void ScriptEngineService::_addProcess(Ref<Krell_Process> process)
{
    _processLookup[intToText(process->getPID())] = process;
    _processes.push_back(std::move(process));
    ++_processesCount;
}

void ScriptEngineService::_removeProcess(Krell_Process* process)
{
    auto it = std::find_if(_processes.begin(), _processes.end(),
                           [process](const Ref<Krell_Process>& p) { return p.get() == process; });
    // A process that kills itself as its last form is removed by the kill and
    // then found finished by the step: only the first removal counts.
    if (it == _processes.end())
        return;
    Ref<Krell_Process> keep = *it;
    _processes.erase(it);
    auto entry = _processLookup.find(intToText(process->getPID()));
    if (entry != _processLookup.end() && entry->second.get() == process)
        _processLookup.erase(entry);
    auto origin = _origins.find(process->getPID());
    if (origin != _origins.end()) {
        auto of = _processesOfScript.find(scriptKey(origin->second));
        if (of != _processesOfScript.end() && --of->second <= 0)
            _processesOfScript.erase(of);
        _origins.erase(origin);
    }
    --_processesCount;
}

void ScriptEngineService::update(float /*frameTimeMs*/)
{
    std::erase_if(_retired, [](const Ref<Krell>& k) { return !k->isEvaluating(); });
    if (_processesCount == 0)
        return;
    // The share, not the frame time: a process that overran its budget would
    // make the frame longer and so its next budget larger.
    const uint64_t start = clock().micros();
    const std::vector<Ref<Krell_Process>> walk = nextWalk();
    ptrdiff_t waiting = std::count_if(walk.begin(), walk.end(),
                                      [](const Ref<Krell_Process>& p) { return p->isRunning(); });
    bool spent = false;
    for (const Ref<Krell_Process>& p : walk) {
        if (p->isRunning()) {
            const double left =
                spent ? 0.0
                      : kProcessShareMs - static_cast<double>(clock().micros() - start) / 1000.0;
            if (left > 0) {
                const uint64_t before = p->stepsWithoutPause();
                runSlice(*p, left / static_cast<double>(std::max<ptrdiff_t>(waiting, 1)));
                reportLongRun(*p, before);
            } else if (!spent) {
                spent = true;
                _firstInNextWalk = p->getPID();
            }
            --waiting;
        }
        if (p->isFinished())
            _removeProcess(p.get());
    }
}

std::vector<Ref<Krell_Process>> ScriptEngineService::nextWalk()
{
    // A snapshot, so that processes removed (or started) by a script during
    // the walk do not disturb it; the first the latest share did not reach
    // leads it, the others follow in their order.
    std::vector<Ref<Krell_Process>> walk = _processes;
    auto first = std::find_if(walk.begin(), walk.end(), [this](const Ref<Krell_Process>& p) {
        return p->getPID() == _firstInNextWalk;
    });
    if (first != walk.end())
        std::rotate(walk.begin(), first, walk.end());
    _firstInNextWalk = 0;
    return walk;
}

void ScriptEngineService::runSlice(Krell_Process& process, double budget)
{
    const std::string id = intToText(process.getPID());
    auto known = _origins.find(process.getPID());
    // A copy: the process may kill itself, and its entry with it.
    const ScriptOrigin origin = known != _origins.end()
                                    ? known->second
                                    : ScriptOrigin{"script process " + id, "", "process " + id};
    try {
        ScriptOrigin::Scope scope(origin);
        process.execute(budget);
    } catch (const std::exception& e) {
        // Whatever stopped it, the process cannot go on from a failed step:
        // it goes, and the others run on.
        reportFailure(origin, known != _origins.end() ? "process " + id : "", e);
        process.stopProcess();
        _removeProcess(&process);
    }
}

void ScriptEngineService::reportLongRun(const Krell_Process& process, uint64_t before)
{
    // Not stopped: it cannot hang the game, and it may yet finish. Said once
    // a run, where no sound script goes.
    const uint64_t watchdog = process.getLimits().steps;
    const uint64_t after = process.stepsWithoutPause();
    if (watchdog == 0 || before >= watchdog || after < watchdog)
        return;
    // Once for its script: a handler that runs on without end is started
    // again at each event.
    auto known = _origins.find(process.getPID());
    if (known != _origins.end() &&
        !sayOnce("running long\n" + known->second.what + "\n" + known->second.source))
        return;
    reportProblem("Running long: " + describeProcess(process) + " has taken " +
                  intToText(static_cast<int64_t>(watchdog)) +
                  " steps without a pause; it goes on, a slice a frame, until it ends or is "
                  "killed");
}

std::string ScriptEngineService::describeProcess(const Krell_Process& process) const
{
    const std::string id = intToText(process.getPID());
    auto known = _origins.find(process.getPID());
    if (known == _origins.end())
        return "script process " + id;
    const ScriptOrigin& origin = known->second;
    const std::string place = (origin.source.empty() ? "" : origin.source + "; ") + "process " + id;
    return (origin.what.empty() ? std::string("a script") : origin.what) + " (" + place + ")";
}

bool ScriptEngineService::sayOnce(const std::string& key)
{
    return _said.insert(key).second;
}

// --- Failures ----------------------------------------------------------------------

void ScriptEngineService::reportFailure(const ScriptOrigin& origin, const std::string& detail,
                                        const std::exception& failure)
{
    const auto* limit = dynamic_cast<const Krell_LimitException*>(&failure);
    // Where the runaway stood: a handler it set off, which stopped itself
    // already, or else this script.
    if (limit && limit->where().empty())
        markStopped(origin);
    Failure& known = _failures[scriptKey(origin)];
    const std::string error = failure.what();
    if (known.said && known.error == error) {
        ++known.repeats;
        return;
    }
    sayRepeat(known);
    known = {error, origin.describe(), 0, true};
    reportSkippedScript(origin, detail, error);
    if (limit && !limit->where().empty())
        reportProblem("It stood in " + limit->where() + ", which is not run again");
}

void ScriptEngineService::markStopped(const ScriptOrigin& origin)
{
    _stopped.insert(scriptKey(origin));
}

bool ScriptEngineService::skipStopped(const ScriptOrigin& origin)
{
    const std::string key = scriptKey(origin);
    if (!_stopped.count(key))
        return false;
    auto known = _failures.find(key);
    if (known != _failures.end())
        ++known->second.repeats;
    return true;
}

void ScriptEngineService::sayRepeats()
{
    for (auto& [key, failure] : _failures)
        sayRepeat(failure);
}

void ScriptEngineService::sayRepeat(Failure& failure)
{
    if (failure.repeats == 0)
        return;
    reportProblem("Skipped " +
                  (failure.describe.empty() ? std::string("a script") : failure.describe) + " " +
                  intToText(static_cast<int64_t>(failure.repeats)) +
                  (failure.repeats == 1 ? " more time" : " more times") + ", the same way");
    failure.repeats = 0;
}

void ScriptEngineService::tendWindow()
{
    pumpEvents();
    if (s_loading > 0 && Input::keyHit(VK_ESCAPE))
        immediateExit(0);
}

Ref<Object> ScriptEngineService::handleResumeEvent(Ref<GameEvent> event)
{
    if (auto* process = event ? dynamic_cast<Krell_Process*>(event->extra.get()) : nullptr)
        process->resume();
    return nullptr;
}

// --- Start ---------------------------------------------------------------------------

void ScriptEngineService::start()
{
    if (isRunning())
        return;
    GameService::start();
}

void ScriptEngineService::onResume()
{
    if (_lisp && _lisp->isEvaluating())
        _retired.push_back(_lisp);
    if (_events)
        _events->addCallback("EVENT_RESUME_PROCESS", Ref<Object>(this), "handleResumeEvent");
    _lisp = new Krell();
    _lisp->setLimits({kWatchdogSteps, kDepthLimit, kWatchdogMs});
    Krell_Watchdog::setTending(&ScriptEngineService::tendWindow);
    _lisp->initializeEnvironment();
    bindScriptFunctions();
    const std::string scripts = File_Util::PathCombine(applicationDirectory(), "data/script_db");
    loadLibraryFunctions(scripts);
    checkGlobalScript(scripts);
}

void ScriptEngineService::bindScriptFunctions()
{
    for (const FunctionEntry& entry : scriptFunctions()) {
        const Class* cls = Class::forName(entry.className);
        if (!cls || !cls->extends(ScriptEngineFunction::staticClass())) {
            // A misspelt or unbuilt class leaves its function unbound: say so.
            debugOutput(std::string("ScriptEngineService: no script function class ") +
                        entry.className + " for " + entry.name);
            continue;
        }
        addFunction(entry.name, cast<ScriptEngineFunction>(cls->create()));
    }
}

// --- Loading scripts -------------------------------------------------------------------

bool ScriptEngineService::canLoadScriptFile(Stream& stream)
{
    return !startsWith(withoutByteOrderMark(stream.readLine()), ";;;###skip-autoload");
}

void ScriptEngineService::checkGlobalScript(const std::string& directory)
{
    if (fileType(directory) != FileType::Directory)
        return; // an archive, or no folder at all (said as it is loaded)
    const std::string global = File_Util::PathCombine(directory, kGlobalScript);
    const std::string why = whyUnreadable(global);
    if (why.empty())
        return;
    std::string elsewhere;
    for (const std::string& entry : listDirectory(directory)) {
        const std::string inner =
            File_Util::PathCombine(File_Util::PathCombine(directory, entry), kGlobalScript);
        if (fileType(File_Util::PathCombine(directory, entry)) == FileType::Directory &&
            fileType(inner) == FileType::File)
            elsewhere += "; " + inner + " is one, but the folder's subfolders are not read";
    }
    reportProblem("In the script folder " + directory + ", " + global + ": " + why + elsewhere +
                  "; without it the game-wide helpers and handlers it defines are missing, and "
                  "every script that calls them fails");
}

void ScriptEngineService::loadLibraryFunctions(const std::string& path)
{
    struct Loading
    {
        Loading() { ++s_loading; }
        ~Loading() { --s_loading; }
        Loading(const Loading&) = delete;
        Loading& operator=(const Loading&) = delete;
    } loading;
    switch (fileType(path)) {
    case FileType::Directory:
        loadFilesInDirectory(path);
        break;
    case FileType::File:
        loadFilesInArchive(path);
        break;
    default:
        // Said where the player sees it: the game runs on without its scripts.
        reportProblem("Could not load script files from " + path);
        break;
    }
}

void ScriptEngineService::loadFilesInDirectory(const std::string& directory)
{
    for (const std::string& entry : listDirectory(directory)) {
        const std::string full = File_Util::PathCombine(directory, entry);
        bool load = false;
        if (fileType(full) == FileType::File) {
            // A script the game cannot read leaves it without what the script
            // defines (the bridge, the door, the signs): it stops the start
            // as a script that fails does, instead of passing as skipped.
            const FileCheck check = probeFile(full);
            if (check.fault == FileFault::Unreadable) {
                reportProblem("In script " + full + ": " + check.why + ":");
                throw Exception("Could not open stream: " + full);
            }
            if (Ref<Stream> s = readStream(full)) {
                load = canLoadScriptFile(*s);
                s->close();
            }
        }
        if (load) {
            debugOutput("[script_db] - Loaded " + full);
            loadFile(full);
        } else {
            debugOutput("[script_db] - Skipped " + full);
        }
    }
}

void ScriptEngineService::loadFilesInArchive(const std::string& archivePath)
{
    Ref<ZipArchive> archive = ZipArchive::open(archivePath);
    if (!archive) {
        debugOutput("Could not load script files from " + archivePath);
        return;
    }
    // Each entry is evaluated from the bytes extracted here, never through a
    // "zip::" URL rebuilt from the archive's path: such a URL may misread the
    // path (an "@" in it taken for a password) and finds entries without
    // regard to case.
    const std::vector<std::string> entries = archive->entries();
    for (const std::string& name : entries) {
        if (name == "." || name == "..")
            continue;
        Ref<MemoryStream> s;
        if (!endsWith(name, "/"))
            s = archive->extractToStream(name, "", false);
        if (s && canLoadScriptFile(*s)) {
            debugOutput("[script_db] - Loaded " + name);
            s->seek(0);
            loadSource(Krell::readAll(*s), "zip::" + archivePath + "://" + name);
        } else {
            debugOutput("[script_db] - Skipped " + name);
        }
    }
    archive->close();
}

} // namespace vt
