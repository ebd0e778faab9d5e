#include "host/KeyRouter.h"

#include "platform/ui/Application.h"
#include "platform/ui/Edit.h"

namespace host {

using namespace platform::ui;

namespace {

struct KeyDownTrace {
    std::function<void(Control&, int&, ShiftState)> handler;
    KeyOutcome* outcome;
    void operator()(Control& c, int& key, ShiftState shift) const
    {
        if (handler)
            handler(c, key, shift);
        if (key != 0) {
            outcome->keyDownReceiver = &c;
            outcome->key = key;
        }
    }
};

struct KeyPressTrace {
    std::function<void(Control&, QChar&)> handler;
    KeyOutcome* outcome;
    void operator()(Control& c, QChar& ch) const
    {
        if (handler)
            handler(c, ch);
        if (ch.isNull())
            return;
        outcome->pressReceiver = &c;
        outcome->ch = ch;
        // the widget inserts the character; the model takes the widget's text after
        if (dynamic_cast<Edit*>(&c))
            ch = QChar();
    }
};

// Puts tracing handlers on every control of a form for one key and restores them after.
class TracedHandlers {
public:
    TracedHandlers(Form& form, KeyOutcome& outcome, const std::function<bool()>& formAlive)
        : formAlive_(formAlive)
    {
        collect(form);
        for (Saved& saved : saved_)
            trace(saved, outcome);
    }
    ~TracedHandlers()
    {
        if (!formAlive_())
            return;
        // a handler that set new key handlers meanwhile keeps them
        for (Saved& saved : saved_) {
            if (saved.control->onKeyDown.target<KeyDownTrace>())
                saved.control->onKeyDown = std::move(saved.keyDown);
            if (saved.control->onKeyPress.target<KeyPressTrace>())
                saved.control->onKeyPress = std::move(saved.keyPress);
        }
    }

private:
    struct Saved {
        Control* control;
        std::function<void(Control&, int&, ShiftState)> keyDown;
        std::function<void(Control&, QChar&)> keyPress;
    };

    void collect(Control& control)
    {
        saved_.push_back({&control, control.onKeyDown, control.onKeyPress});
        for (const auto& child : control.children())
            collect(*child);
    }

    static void trace(const Saved& saved, KeyOutcome& outcome)
    {
        saved.control->onKeyDown = KeyDownTrace{saved.keyDown, &outcome};
        saved.control->onKeyPress = KeyPressTrace{saved.keyPress, &outcome};
    }

    const std::function<bool()>& formAlive_;
    std::vector<Saved> saved_;
};

} // namespace

KeyOutcome KeyRouter::route(Application& application, const VirtualKey& key,
                            const std::function<bool()>& formAlive)
{
    KeyOutcome outcome;
    Form* form = application.activeForm();
    if (!form)
        return outcome;
    TracedHandlers traced(*form, outcome, formAlive);
    const bool typesCharacter = key.ch.isPrint() && !key.shift.ctrl && !key.shift.alt
                                && key.key != Key::KeypadDecimal;
    if (typesCharacter)
        application.typeText(QString(key.ch));
    else
        application.pressKey(key.key, key.shift);
    return outcome;
}

} // namespace host
