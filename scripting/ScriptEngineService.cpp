#include "scripting/ScriptEngineService.h"

#include "framework/File_Util.h"
#include "framework/GameKernel.h"
#include "platform/Exception.h"
#include "platform/System.h"
#include "platform/fs/FileSystem.h"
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
    _lisp->loadFile(Ref<Krell_Environment>(_lisp->getEnvironment()), path);
}

void ScriptEngineService::loadSource(const std::string& text)
{
    // As Krell::loadFile does for a URL: each expression in the environment
    // current when loading began, which is current again afterwards.
    Ref<Krell_Environment> env(_lisp->getEnvironment());
    struct PutBack
    {
        Krell& k;
        Ref<Krell_Environment> environment;
        ~PutBack() { k.setEnvironment(std::move(environment)); }
    } saved{*_lisp, env};
    for (Ref<Krell_Atom> e = _lisp->parseExpression(text); e; e = _lisp->readExpression(nullptr))
        _lisp->evaluateExpression(e, env);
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

Ref<Krell_Atom> ScriptEngineService::buildAndRunScript(const std::string& source,
                                                       Ref<Krell_Environment> env)
{
    return evaluateExpression(parseScript(source), std::move(env));
}

Ref<Krell_Atom> ScriptEngineService::evaluateExpression(Ref<Krell_Atom> expression,
                                                        Ref<Krell_Environment> env)
{
    return _lisp->evaluateExpression(std::move(expression), std::move(env));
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

int ScriptEngineService::runScript(Ref<Krell_Atom> expression, Ref<Krell_Environment> env)
{
    Ref<Krell_Process> p = _lisp->createProcess(std::move(expression), std::move(env));
    _addProcess(p);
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
    --_processesCount;
}

void ScriptEngineService::update(float frameTimeMs)
{
    std::erase_if(_retired, [](const Ref<Krell>& k) { return !k->isEvaluating(); });
    if (_processesCount == 0)
        return;
    // A snapshot, so that processes removed (or started) by a script during
    // the walk do not disturb it.
    const std::vector<Ref<Krell_Process>> walk = _processes;
    for (const Ref<Krell_Process>& p : walk) {
        if (p->isRunning())
            p->execute(frameTimeMs);
        if (p->isFinished())
            _removeProcess(p.get());
    }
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
    _lisp->initializeEnvironment();
    bindScriptFunctions();
    loadLibraryFunctions(File_Util::PathCombine(applicationDirectory(), "data/script_db"));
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
    return !startsWith(stream.readLine(), ";;;###skip-autoload");
}

void ScriptEngineService::loadLibraryFunctions(const std::string& path)
{
    switch (fileType(path)) {
    case FileType::Directory:
        loadFilesInDirectory(path);
        break;
    case FileType::File:
        loadFilesInArchive(path);
        break;
    default:
        debugOutput("Could not load script files from " + path);
        break;
    }
}

void ScriptEngineService::loadFilesInDirectory(const std::string& directory)
{
    for (const std::string& entry : listDirectory(directory)) {
        const std::string full = File_Util::PathCombine(directory, entry);
        bool load = false;
        if (fileType(full) == FileType::File) {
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
            loadSource(Krell::readAll(*s));
        } else {
            debugOutput("[script_db] - Skipped " + name);
        }
    }
    archive->close();
}

} // namespace vt
