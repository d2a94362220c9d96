#pragma once
// "display-textbox" (text, options): from a script process only, opens a
// text box as a background action and pauses the process until it closes.
// Options the box cannot take are refused with a line naming the script,
// and the call does nothing.

#include "scripting/ScriptEngineFunction.h"
#include "scripting/actions/BackgroundActionsService.h"
#include "scripting/actions/ShowMessageBoxAction.h"

namespace vt {

class DisplayTextboxFunction : public ScriptEngineFunction
{
    VT_CLASS(DisplayTextboxFunction, ScriptEngineFunction)
public:
    Ref<Krell_Atom> call(Krell& interpreter, const Ref<Krell_Atom>& args) override;
    void afterInit() override;

    /// An alignment keyword aligns the box by its size so far; other text
    /// is the position; an absent option changes nothing.
    virtual void setXPosition(ShowMessageBoxAction* box, const std::string* value);
    virtual void setYPosition(ShowMessageBoxAction* box, const std::string* value);
    /// ":LEFT" and ":TOP" 1, ":CENTER" and ":MIDDLE" 2, ":RIGHT" and
    /// ":BOTTOM" 3, others 0.
    [[nodiscard]] virtual uint8_t convertAlignmentSymbol(const std::string& text) const;
    [[nodiscard]] virtual bool isAlignmentSymbol(const std::string& text) const;
    /// ":AUTO": the text's width in the box's font plus 24; else the number.
    [[nodiscard]] virtual float calculateWidth(const std::string& width,
                                               const std::string& text) const;

    /// The first option whose number (read as the setters read it) lies
    /// past what a box can take - its size, place, padding, alpha or
    /// speed - as the problem's text, its key in `key`; "" when every
    /// option is sound. A width of :AUTO or -1 is always sound.
    [[nodiscard]] std::string optionProblem(const Options& options, std::string& key) const;

    Ref<BackgroundActionsService> _backgroundActions;
};

} // namespace vt
