#pragma once
// ScriptEngineService: owns the game's one Lisp interpreter and its table of
// script processes.
//
// Started by the kernel, it subscribes to "EVENT_RESUME_PROCESS", builds a
// fresh interpreter (built-ins and the core library), binds the game's
// script functions and loads every script under "data/script_db" beside
// the executable (a directory, or a ZIP archive of that name). A second
// start builds everything again but keeps the table.
//
// The interpreter runs every evaluation to its end; the engine sets the
// guards where a script could hang the game. Its interpreter (and every
// process spawned from it) stops an evaluation to completion (a form of a
// script file loaded at start, an entity's first evaluation, an event
// handler fired by the game, a script function's callback) after
// kWatchdogSteps steps or kWatchdogMs of the clock, about a second, and any
// stack at kDepthLimit frames. The watchdog is the outermost evaluation's:
// the handlers it fires, and theirs, count against it, and so do the
// characters it prints. A process slice has one for what its steps set off.
// While an evaluation runs long, the window is tended (its messages
// pumped, so that a close request or SIGTERM ends the game); while the
// scripts load, Escape ends it too, as the title does.
//
// A script that fails, at one of these limits or by any other error, is
// reported on standard error and in the debug log with its origin
// (ScriptOrigin: the entity, the event, the template's or the script's file
// and line), once for each way it fails; the same failure again is counted,
// and the count said when it fails otherwise or at the level's end
// (sayRepeats). A process is killed and the game goes on; a script file
// loaded at start stops the start after a line naming the file, the line
// and the form, unless a limit stopped the form: that one is skipped.
//
// A limit that stops a handler set off by another script stops that script
// too, and is reported once, where the engine began, naming where the
// runaway stood. The script that ran away (a handler, an entity's script,
// a process's handler) is not run again; its later runs are counted.
//
// Each frame all running processes together take at most kProcessShareMs
// (and the step that crosses it), measured on the clock's microseconds from
// the start of the walk, the collector's passes and the engine's own work
// included, whatever their number and whatever the previous frame took:
// each in turn gets what is left of the share divided among those still
// waiting, and a process the share no longer reaches comes first in the
// next frame's walk. The share bounds a process's own steps; what one of
// them sets off runs to its end within the watchdog. A process that never
// pauses is not stopped: it runs its slice frame after frame until it
// finishes or is killed, reported once for its script when it has taken as
// many steps without a pause as the watchdog lets an evaluation take.
// Finished processes leave the table.
//
// One script (what runs and where its text stands, as runScript is told)
// keeps at most kMostProcessesOfAScript processes: past that it starts no
// more until one of them ends, so that a handler that sets off its own
// event before it waits (a process a frame, each waiting for the player)
// costs a bounded table, frame and memory instead of growing without end.
// The refusal is reported as the script's failure: said once, then counted.
//
// Invariant: _processesCount is the number of processes in _processes, and
// _processesOfScript counts those with an origin by their script.

#include "framework/EventService.h"
#include "framework/GameService.h"
#include "framework/KernelInformationService.h"
#include "lisp/Krell.h"
#include "lisp/Process.h"
#include "platform/Sanitizer.h"
#include "scripting/ScriptEngineFunction.h"
#include "scripting/ScriptOrigin.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vt {

class Stream;

class ScriptEngineService : public GameService
{
    VT_CLASS(ScriptEngineService, GameService)
public:
    /// Script name and class of each script function, in binding order.
    /// Functions whose class is not registered are left out.
    struct FunctionEntry
    {
        const char* name;
        const char* className;
    };
    static const std::vector<FunctionEntry>& scriptFunctions();

    /// What all script processes together may take of one frame, in
    /// milliseconds: far below the 16.7 of a frame, so that processes that
    /// never end slow only themselves.
    static constexpr double kProcessShareMs = 4.0;
    /// Steps an evaluation to completion may take, with all it sets off:
    /// about a second of a runaway's work, a bound that holds on a clock
    /// that stands still. An endless loop in the game's interpreter runs
    /// 5.7 to 6.5 million steps a second in the optimised build on the
    /// development machine (bench/scripts/share_bench): 6,000,000 stop it in
    /// 0.93 to 1.05 s, far beyond what the game's own scripts take. The
    /// address sanitizer's build runs about 90,000 a second; its 200,000 stop
    /// a loop in about 2.4 s and still let a runaway recursion reach
    /// kDepthLimit first (three steps a level), as in the optimised build.
    static constexpr uint64_t kWatchdogSteps = KX_ADDRESS_SANITIZER ? 200000 : 6000000;
    /// The watchdog's time: about what the step count takes an endless loop
    /// in each build (0.6 to 1.05 s optimised, 2.4 s under the address
    /// sanitizer; share_bench's guard.watchdog), so that a loop of slow
    /// steps (each APPLY writes four lines) stops as soon as a fast one, and
    /// a runaway recursion still reaches kDepthLimit first (1.6 s under the
    /// sanitizer).
    static constexpr uint64_t kWatchdogMs = KX_ADDRESS_SANITIZER ? 2500 : 1000;
    /// Frames a script's stack may hold: a runaway recursion stopped here
    /// holds about 16 MB (some 320 bytes a level), half of what the game's
    /// 64 MB goal leaves beside its own peak (30.3 MB, bench/memory); the
    /// game's own scripts stay far below it.
    static constexpr size_t kDepthLimit = 50000;
    /// Processes one script may keep at once: the winning run keeps at
    /// most 2 at once, 1 of one script; frame_bench and share_bench start
    /// 32 of one. A process waiting in a loop takes some 4 KB (the game's
    /// resident memory grew by 17,260 KB with 4,340 processes of a handler
    /// that started itself again), so a script at the bound holds some
    /// 256 KB.
    static constexpr int kMostProcessesOfAScript = 64;

    ScriptEngineService();

    [[nodiscard]] Krell* getLisp() const { return _lisp.get(); }
    /// The interpreter's current environment; Null before the first start.
    [[nodiscard]] Krell_Environment* getEnvironment() const;
    /// Null when no process has the id.
    [[nodiscard]] Krell_Process* getProcess(int id) const;
    void stopProcess(int id);
    void resumeProcess(int id);
    /// Stops the process and takes it out of the table.
    void killProcess(int id);

    /// Fails with "Invalid function name" for "" and "Invalid function
    /// handler" for Null; else sets the kernel, calls afterInit and binds
    /// the function in the interpreter's current environment.
    void addFunction(const std::string& name, Ref<ScriptEngineFunction> function);
    /// Reads the file or URL and evaluates each top-level expression in turn.
    /// A form that cannot be read or fails first writes a line naming the
    /// file, the line and column and the form; then its failure passes on.
    /// A form a limit stopped is reported (reportFailure) and skipped.
    void loadFile(const std::string& path);
    /// Binds the name to a string in `env` (the current environment when Null).
    void setEnvironmentString(const std::string& name, const std::string& value,
                              Krell_Environment* env);
    /// The first expression of the text.
    Ref<Krell_Atom> parseScript(const std::string& source);
    /// Right after parseScript: whether its text holds more than the form
    /// it gave (a rest that cannot be read counts).
    bool parsedScriptHasMore();
    /// Starts the expression as a new process with "%pid%" bound to its id;
    /// it is stepped from the next process step on. Returns 0. `origin`
    /// says what the process runs, for its report when it fails and for the
    /// script functions it calls; a script a limit stopped (skipStopped) is
    /// not started, nor one that keeps kMostProcessesOfAScript processes
    /// (reported as its failure).
    int runScript(Ref<Krell_Atom> expression, Ref<Krell_Environment> env, ScriptOrigin origin = {});
    /// runScript with an origin that only says what the process runs.
    int runScript(Ref<Krell_Atom> expression, Ref<Krell_Environment> env, const std::string& what)
    {
        return runScript(std::move(expression), std::move(env), ScriptOrigin{what, "", what});
    }
    /// Parses and evaluates at once (no process).
    Ref<Krell_Atom> buildAndRunScript(const std::string& source, Ref<Krell_Environment> env);
    Ref<Krell_Atom> evaluateExpression(Ref<Krell_Atom> expression, Ref<Krell_Environment> env);
    void resetKrell();
    /// The parent of the current environment becomes current, when there is one.
    void stepOutOfEnvironment();
    /// Resumes the process the event carries as its extra object; anything
    /// else is left alone. Returns Null.
    Ref<Object> handleResumeEvent(Ref<GameEvent> event);

    /// A directory: its files; a file: a ZIP archive of scripts; otherwise
    /// only the reported line "Could not load script files from " + path,
    /// and the game runs without scripts.
    void loadLibraryFunctions(const std::string& path);
    /// The directory's files in listing order, not recursive. A file that
    /// cannot be read fails with "Could not open stream: " + its path, after
    /// a line saying why.
    void loadFilesInDirectory(const std::string& directory);
    /// The archive's entries in archive order, each read from the archive
    /// opened here.
    void loadFilesInArchive(const std::string& archivePath);
    /// False when the first line begins with ";;;###skip-autoload" (after a
    /// byte-order mark, which a script file may begin with and its load skips).
    static bool canLoadScriptFile(Stream& stream);
    /// The script every other script of the game relies on.
    static constexpr const char* kGlobalScript = "global.lisp";
    /// Says, naming the path, when the script folder holds no readable
    /// global.lisp (missing, a folder, a link that leads nowhere or to
    /// itself; moved into a subfolder, which is not read). Nothing is said
    /// for an archive of scripts or a folder that is not there, which
    /// loadLibraryFunctions says.
    static void checkGlobalScript(const std::string& directory);

    void _addProcess(Ref<Krell_Process> process);
    /// Takes the process out of the table; a process that is not in it
    /// (removed already) changes nothing.
    void _removeProcess(Krell_Process* process);

    void update(float frameTimeMs) override;
    void onInit() override {}
    /// Nothing while the engine runs: a second start would bind a second
    /// resume handler and load the scripts again.
    void start() override;
    void onResume() override;

    /// True the first time the key is given in this run, false after: a
    /// problem a script repeats every frame is said once.
    bool sayOnce(const std::string& key);

    /// Reports the script of `origin` skipped after `failure` (`detail`
    /// adds to its place, say "process 7"): the first time it fails so,
    /// the lines of reportSkippedScript, and for a limit that stopped a
    /// handler it set off, a line naming that handler; after that the same
    /// failure of the same script is counted (sayRepeats). A limit stops
    /// the script where the runaway stood for good (markStopped).
    void reportFailure(const ScriptOrigin& origin, const std::string& detail,
                       const std::exception& failure);
    /// The script of `origin` is not run again: a limit stopped it.
    void markStopped(const ScriptOrigin& origin);
    /// True when a limit stopped the script of `origin` before: the run
    /// asked for must not take place, and is counted as its failure again.
    bool skipStopped(const ScriptOrigin& origin);
    /// Says, for each script failing the same way again since its failure
    /// was said, how many times more; at the level's end.
    void sayRepeats();
    /// Run by the watchdog while an evaluation runs long: pumps the
    /// window's messages (a close request or SIGTERM ends the game), and
    /// while the scripts load takes Escape as the title does.
    static void tendWindow();

    [[nodiscard]] int getProcessCount() const { return _processesCount; }
    [[nodiscard]] const std::vector<Ref<Krell_Process>>& getProcesses() const { return _processes; }

    Ref<KernelInformationService> _kernelInformation;
    Ref<EventService> _events;
    std::vector<Ref<Object>> _listeners;
    Ref<Krell> _lisp;
    /// Interpreters replaced by a start while they were still evaluating
    /// (a script that stopped and started the engine); freed once idle.
    std::vector<Ref<Krell>> _retired;
    std::vector<Ref<Krell_Process>> _processes;
    std::map<std::string, Ref<Krell_Process>> _processLookup;
    int _processesCount = 0;
    /// What each process runs, by id, where runScript was told.
    std::map<int, ScriptOrigin> _origins;
    /// The processes of each script in the table (scriptKey); a script with
    /// none has no entry.
    std::map<std::string, int> _processesOfScript;
    /// The keys sayOnce was given.
    std::set<std::string> _said;
    /// The id of the first running process the latest frame's share did not
    /// reach; 0 when it reached them all.
    int _firstInNextWalk = 0;

    /// How a script last failed, by script (scriptKey), and how many times
    /// since it was said.
    struct Failure
    {
        std::string error;
        std::string describe;
        uint64_t repeats = 0;
        bool said = false;
    };
    std::map<std::string, Failure> _failures;
    /// The scripts a limit stopped (scriptKey).
    std::set<std::string> _stopped;

private:
    void bindScriptFunctions();
    /// Evaluates the text's top-level expressions in the current environment;
    /// `name` is the file or URL it came from.
    void loadSource(const std::string& text, const std::string& name);
    /// The top-level expression after the one last read (the first when
    /// `first`); Null at the end. A failure to read names where it stands.
    Ref<Krell_Atom> readForm(const std::string& text, const std::string& name, bool first);
    /// The processes in the order of this frame's walk.
    std::vector<Ref<Krell_Process>> nextWalk();
    /// One slice of a process; one that fails is reported and killed.
    void runSlice(Krell_Process& process, double budget);
    /// Reports a process whose run without a pause passed its watchdog's
    /// steps in its latest slice (it had run `before` steps before it).
    void reportLongRun(const Krell_Process& process, uint64_t before);
    /// What the process runs and where its text stands, as its failure
    /// would be reported, with its id; "script process " + id where
    /// runScript was told nothing.
    std::string describeProcess(const Krell_Process& process) const;
    /// Says the count of a failure repeated since it was said, if any.
    void sayRepeat(Failure& failure);
    /// Scripts loading now (loadLibraryFunctions): Escape ends the game.
    static inline int s_loading = 0;
};

} // namespace vt
