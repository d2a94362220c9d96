/*
 * Turns a script's text and option list into a ShowMessageBoxAction and hands it to the background
 * actions while the calling process is paused. call() first has optionProblem() check the numeric
 * options, so a refused call has made no box and paused nothing. Only then are the options applied
 * one by one, through the position, width and alignment helpers where an option may be a keyword.
 * afterInit() must run first, since it fetches the service that takes the box.
 */
#include "scripting/functions/DisplayTextboxFunction.h"

#include "framework/GameKernel.h"
#include "lisp/Krell.h"
#include "lisp/Process.h"
#include "platform/text/Text.h"
#include "scripting/functions/ScriptValues.h"

namespace vt {

void DisplayTextboxFunction::afterInit()
{
    _backgroundActions =
        GameKernel::serviceNamed<BackgroundActionsService>(getKernel(), "BackgroundActionsService");
}

uint8_t DisplayTextboxFunction::convertAlignmentSymbol(const std::string& text) const
{
    // Both axes share the codes, and the axis is not checked: ":TOP" given for :X yields 1, just
    // as ":LEFT" does.
    if (text == ":LEFT" || text == ":TOP")
        return 1;
    if (text == ":CENTER" || text == ":MIDDLE")
        return 2;
    if (text == ":RIGHT" || text == ":BOTTOM")
        return 3;
    return 0;
}

bool DisplayTextboxFunction::isAlignmentSymbol(const std::string& text) const
{
    return convertAlignmentSymbol(text) != 0;
}

float DisplayTextboxFunction::calculateWidth(const std::string& width,
                                             const std::string& text) const
{
    // With :AUTO, a text that measures 100 gives a width of 124.
    if (width == ":AUTO")
        return ShowMessageBoxAction::measure(text) + 24.0f;
    return float(textToFloat(width));
}

void DisplayTextboxFunction::setXPosition(ShowMessageBoxAction* box, const std::string* value)
{
    if (!value)
        return;
    if (isAlignmentSymbol(*value))
        box->setXAlignment(convertAlignmentSymbol(*value));
    else
        box->setX(float(textToFloat(*value)));
}

void DisplayTextboxFunction::setYPosition(ShowMessageBoxAction* box, const std::string* value)
{
    if (!value)
        return;
    if (isAlignmentSymbol(*value))
        box->setYAlignment(convertAlignmentSymbol(*value));
    else
        box->setY(float(textToFloat(*value)));
}

std::string DisplayTextboxFunction::optionProblem(const Options& options, std::string& key) const
{
    using namespace script_values;
    // Keywords stand for themselves where the option takes one.
    Options numbers = options;
    for (const char* place : {":X", ":Y"})
        if (auto it = numbers.find(place); it != numbers.end() && isAlignmentSymbol(it->second))
            numbers.erase(it);
    // :AUTO, and -1 (the text's own width, taken when the box starts).
    if (auto it = numbers.find(":WIDTH");
        it != numbers.end() && (it->second == ":AUTO" || textToFloat(it->second) == -1.0))
        numbers.erase(it);
    // The keyword entries were erased from a copy, so call() still finds them in its own options.
    // What is left here is read as a number: an :X of ":RIGHT" is gone by now, an :X of "40" is
    // still checked.
    OptionNumbers number(numbers);
    // The third field is true just for :PADDING and, below, :SPEED, the two options that call()
    // reads with textToInt instead of textToFloat.
    for (const char* size : {":WIDTH", ":HEIGHT", ":PADDING"})
        number(size, {0.0, kMaxBoxPixels, std::string_view(size) == ":PADDING"});
    for (const char* place : {":X", ":Y"})
        number(place, {-kMaxBoxPixels, kMaxBoxPixels});
    number(":BACKGROUND-ALPHA", {0.0, 1.0});
    number(":SPEED", {0.0, kMaxFrames, true});
    key = number.key();
    return number.problem();
}

Ref<Krell_Atom> DisplayTextboxFunction::call(Krell& interpreter, const Ref<Krell_Atom>& args)
{
    auto* process = dynamic_cast<Krell_Process*>(&interpreter);
    if (!process) // boxes wait for their process: none outside one
        return Krell::makeNil();
    const std::string text = atomText(argAt(args.get(), 0));
    // The options start after the text, so the list's first element is skipped; without an
    // argument list there is no tail to read.
    const Options options = getArgs(args && args->isPairAtom() ? args->getCdr() : nullptr);
    std::string bad;
    const std::string problem = optionProblem(options, bad);
    if (!problem.empty())
        return refuse("display-textbox", bad, problem);
    // Gives a pointer into options, or null for an absent key, so the box keeps its own default
    // for whatever the script leaves out.
    auto option = [&](const char* key) -> const std::string* {
        auto it = options.find(key);
        return it == options.end() ? nullptr : &it->second;
    };
    Ref<ShowMessageBoxAction> box(new ShowMessageBoxAction());
    // Width and height go in before the position, because an alignment keyword places the box by
    // the size it has at that moment.
    if (const std::string* v = option(":WIDTH"))
        box->setWidth(calculateWidth(*v, text));
    if (const std::string* v = option(":HEIGHT"))
        box->setHeight(float(textToFloat(*v)));
    setXPosition(box.get(), option(":X"));
    setYPosition(box.get(), option(":Y"));
    if (const std::string* v = option(":FRAME"))
        box->setFrame(*v);
    if (const std::string* v = option(":FOREGROUND"))
        box->setForegroundHex(*v);
    if (const std::string* v = option(":BACKGROUND"))
        box->setBackgroundHex(*v);
    if (const std::string* v = option(":BACKGROUND-ALPHA"))
        box->setBackgroundAlpha(float(textToFloat(*v)));
    if (const std::string* v = option(":PADDING"))
        box->setPadding(int(textToInt(*v)));
    if (const std::string* v = option(":SPEED"))
        box->setSpeed(int(textToInt(*v)));
    // This option is not covered by optionProblem(): a word that is no alignment keyword reaches
    // the box as 0.
    if (const std::string* v = option(":TEXT-ALIGN"))
        box->setTextAlignX(convertAlignmentSymbol(*v));
    box->setText(text);
    // The box carries the paused process as its event data, which ties it to the script that waits
    // for it.
    box->setEventData(Ref<Object>(process));
    if (_backgroundActions)
        _backgroundActions->pushAction(box);
    process->pause();
    return interpreter.makeBool(1);
}

} // namespace vt
