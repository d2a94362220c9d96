/*
 * Enters the framework's classes into the reflection registry, tying text names to C++ types,
 * fields and methods. registerFrameworkTypes handles the platform types first, then the
 * framework's object, service, console, kernel and event classes, and ends by calling
 * registerFrameworkUtilTypes for the file, debug and log classes. Injection depends on this data:
 * IInjectable looks up fields through an object's class and reads their metadata, so registration
 * has to come before objects are injected.
 */
#include "framework/Register.h"

#include "framework/AssemblyInfo.h"
#include "framework/ConsoleCommand.h"
#include "framework/Corvex_Debug.h"
#include "framework/DebugConsole.h"
#include "framework/DebugConsoleService.h"
#include "framework/DependencyInjector.h"
#include "framework/EventService.h"
#include "framework/FileInformation.h"
#include "framework/File_Util.h"
#include "framework/GameBase.h"
#include "framework/GameKernel.h"
#include "framework/KernelAwareInterface.h"
#include "framework/VeltrumFramework.h"
#include "framework/XmlDebugLogSerializer.h"
#include "platform/Register.h"
#include "platform/reflect/Registry.h"

namespace vt {

// This exact function is a friend of KernelAwareInterface. Moving that class's entry into another
// function would lose access to its private _kernel.
void registerFrameworkTypes()
{
    registerPlatformTypes();

    // Registered by name alone: the size and the slots get no field entry, so a bag's contents are
    // not reachable as fields.
    registerClass<ObjectBag>("ObjectBag");
    registerClass<ObjectBagEnum>("ObjectBagEnum");
    // The registered name has two underscores while the member has one, so a lookup by name must
    // use "__kernel".
    registerClass<KernelAwareInterface>("KernelAwareInterface")
        .field("__kernel", &KernelAwareInterface::_kernel);
    registerClass<IInjectable>("IInjectable");
    // The text is what a lookup by name sees, while the compiler checks only the member pointer.
    // Renaming a C++ member therefore leaves the text as it was, and changing the text can break
    // lookups without a compile error.
    registerClass<GameService>("GameService")
        .field("_id", &GameService::_id)
        .field("_canKill", &GameService::_canKill)
        .field("_priority", &GameService::_priority)
        .field("_isRunning", &GameService::_isRunning)
        .field("_renderPriority", &GameService::_renderPriority)
        .field("_updatePriority", &GameService::_updatePriority)
        .method("getId", &GameService::getId)
        .method("isRunning", &GameService::isRunning)
        .method("start", &GameService::start)
        .method("stop", &GameService::stop);
    // Only the class's own members are listed. Field lookup includes super classes, so the fields
    // of GameService need no second entry here.
    registerClass<KernelInformationService>("KernelInformationService")
        .field("_kernel", &KernelInformationService::_kernel)
        .method("getKernel", &KernelInformationService::getKernel);
    // Of the command calls only hasCommand gets an entry; addCommand, executeCommand and the
    // handler map are left to C++ callers.
    registerClass<IConsole>("IConsole")
        .field("_lastInputLine", &IConsole::_lastInputLine)
        .method("hasCommand", &IConsole::hasCommand);
    // Field lookup ignores case, so two fields of one class must differ by more than capitals.
    registerClass<DebugConsole>("DebugConsole")
        .field("_fontName", &DebugConsole::_fontName)
        .field("_speed", &DebugConsole::_speed)
        .field("xPos", &DebugConsole::xPos)
        .field("yPos", &DebugConsole::yPos)
        .field("m_Width", &DebugConsole::m_Width)
        .field("m_Height", &DebugConsole::m_Height)
        .field("m_TextRows", &DebugConsole::m_TextRows)
        .field("m_InputBuffer", &DebugConsole::m_InputBuffer)
        .field("m_CommandPos", &DebugConsole::m_CommandPos)
        .field("m_State", &DebugConsole::m_State)
        .field("m_Visible", &DebugConsole::m_Visible)
        .field("m_Active", &DebugConsole::m_Active)
        .method("runCommand", &DebugConsole::runCommand);
    registerClass<ConsoleCommand>("ConsoleCommand")
        .field("Name", &ConsoleCommand::Name)
        .field("Description", &ConsoleCommand::Description)
        .field("HelpText", &ConsoleCommand::HelpText);
    registerClass<ConsoleCommandHandler>("ConsoleCommandHandler");
    // The "injectable=1" metadata makes addInjectableFieldsOf pick up _kernelInfo, because it is
    // not empty. The field is then recorded under its declared class and filled with the kernel's
    // service of that class. Without the metadata, that scan would pass over the field. The first
    // metadata text belongs to the class itself and plays no part in this.
    registerClass<DebugConsoleService>("DebugConsoleService", "implements=\"update, render\"")
        .field("_console", &DebugConsoleService::_console)
        .field("_kernelInfo", &DebugConsoleService::_kernelInfo, "injectable=1");
    // The sort function and direction have no field entries; they are changed through the setters,
    // and a change shows only at the next sort.
    registerClass<GameServiceCollection>("GameServiceCollection");
    registerClass<GameServiceCollectionEnum>("GameServiceCollectionEnum");
    registerClass<GameServiceLocator>("GameServiceLocator");
    registerClass<GameKernel>("GameKernel")
        .field("_nextServiceId", &GameKernel::_nextServiceId)
        .method("getServiceByName", &GameKernel::getServiceByName);
    registerClass<InjectableObject>("InjectableObject")
        .field("_injected", &InjectableObject::_injected);
    registerClass<DependencyInjector>("DependencyInjector");
    registerClass<GameBase>("GameBase")
        .field("_finished", &GameBase::_finished)
        .field("_frameRate", &GameBase::_frameRate);
    registerClass<GameEvent>("GameEvent").field("name", &GameEvent::name);
    registerClass<GameEventMapper>("GameEventMapper");
    registerClass<EventHandler>("EventHandler").field("_caller", &EventHandler::_caller);
    // The method pointers are given without a cast, so adding an overload to one of these names
    // can make its line ambiguous and stop it compiling.
    registerClass<EventService>("EventService")
        .method("addCallback", &EventService::addCallback)
        .method("removeEventHandlers", &EventService::removeEventHandlers);
    registerFrameworkUtilTypes();
}

// Can be called alone when only the file and debug classes are needed, as it sees to the platform
// types itself.
void registerFrameworkUtilTypes()
{
    // Runs a second time when reached from registerFrameworkTypes, so registerPlatformTypes has to
    // cope with repeated calls.
    registerPlatformTypes();
    registerClass<File_Util>("File_Util");
    // The capitals in "Second" and "Month" follow the C++ members, unlike the other date and time
    // fields.
    registerClass<FileInformation>("FileInformation")
        .field("name", &FileInformation::name)
        .field("longtime", &FileInformation::longtime)
        .field("hour", &FileInformation::hour)
        .field("minute", &FileInformation::minute)
        .field("Second", &FileInformation::Second)
        .field("day", &FileInformation::day)
        .field("Month", &FileInformation::Month)
        .field("year", &FileInformation::year)
        .method("checkFile", &FileInformation::checkFile)
        .method("getTidyString_Time", &FileInformation::getTidyString_Time)
        .method("getTidyString_Date", &FileInformation::getTidyString_Date)
        .method("getTidyString_all", &FileInformation::getTidyString_all);
    registerClass<AssemblyInfo>("AssemblyInfo");
    registerClass<DebugLogEntry>("DebugLogEntry")
        .field("Message", &DebugLogEntry::Message)
        .field("Date", &DebugLogEntry::Date)
        .field("Time", &DebugLogEntry::Time)
        .field("Level", &DebugLogEntry::Level)
        .field("CallStack", &DebugLogEntry::CallStack);
    registerClass<DebugTimer>("DebugTimer")
        .field("Name", &DebugTimer::Name)
        .field("Calls", &DebugTimer::Calls)
        .field("TotalTime", &DebugTimer::TotalTime)
        .field("m_TimerBuffer", &DebugTimer::m_TimerBuffer)
        .method("Start", &DebugTimer::Start)
        .method("Stop", &DebugTimer::Stop);
    // Settings are entered as fields, and the writing, timing and saving calls as methods. Setting
    // a field by name changes the member without going through one of those methods.
    registerClass<Corvex_Debug>("Corvex_Debug")
        .field("_hookID", &Corvex_Debug::_hookID)
        .field("_debugLevel", &Corvex_Debug::_debugLevel)
        .field("_enableHooks", &Corvex_Debug::_enableHooks)
        .field("_enableCorvexLog", &Corvex_Debug::_enableCorvexLog)
        .method("write", &Corvex_Debug::write)
        .method("startTimer", &Corvex_Debug::startTimer)
        .method("stopTimer", &Corvex_Debug::stopTimer)
        .method("saveXml", &Corvex_Debug::saveXml);
    registerClass<AbstractDebugLogSerializer>("AbstractDebugLogSerializer");
    registerClass<XmlDebugLogSerializer>("XmlDebugLogSerializer")
        .field("_stylesheet", &XmlDebugLogSerializer::_stylesheet);
    // Has a class entry only: getLog and logMessage, which reportProblem calls directly, are not
    // entered as methods.
    registerClass<VeltrumFramework>("VeltrumFramework");
}

} // namespace vt
