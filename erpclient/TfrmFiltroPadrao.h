#pragma once

#include "erpclient/TButtonFlat.h"
#include "erpclient/TMessages.h"
#include "platform/ui/Form.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"

namespace erpclient {

/// Base filter dialog, shown modally: the screen's inputs go into `grbFiltroPadrao`.
/// Confirm closes it with DialogResult::Ok, cancel with DialogResult::Cancel; closing only
/// hides it, so its entries stay for the next showing. A derived dialog overrides the handlers
/// and calls the base ones where it keeps their behaviour (the cancel first).
class TfrmFiltroPadrao : public platform::ui::Form {
public:
    TfrmFiltroPadrao(platform::ui::Application& application, const QString& name);

    platform::ui::GroupBox* grbFiltroPadrao;
    platform::ui::Panel* panBotoes;
    TButtonFlat *sbtConfirma, *sbtCancel;
    platform::ui::Label* lblCodTela;
    TMessages msgPadrao;

    virtual void FormCreate();
    /// Enter moves on like Tab; on the last input it confirms, on a button it presses it.
    virtual void FormKeyDown(int& key, platform::ui::ShiftState shift);
    virtual void FormClose(platform::ui::CloseAction& action); ///< hides
    virtual void sbtConfirmaClick();                           ///< closes confirmed
    virtual void sbtCancelClick();                             ///< closes unconfirmed
};

} // namespace erpclient
