/*
 * Hosts a form's view in a dialog whose closing is decided by the model. The close button and
 * Escape both end up in reject, which asks the model to close while the form is visible and really
 * ends the dialog once it is hidden or its view is no longer alive. release must be called before
 * the dialog is destroyed if the view is to survive.
 */
#include "host/ModalFormDialog.h"

#include "host/FormView.h"
#include "host/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace host {

ModalFormDialog::ModalFormDialog(Renderer& renderer, FormView& view, QWidget* parent)
    : QDialog(parent), renderer_(renderer), view_(view)
{
    setWindowTitle(view.form()->caption());
    // the suite's modal dialogs have a fixed size: no resizing, no maximising
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Adding the view to the layout makes the dialog its parent, and so its owner until release.
    layout->addWidget(&view);
    view.show();
    const platform::ui::Form& form = *view.form();
    if (form.borderStyle == platform::ui::BorderStyle::Dialog) {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
        // its own client size, not the one its layout would ask for
        if (!form.bounds().isEmpty()) {
            // SetFixedSize would force the dialog back to its layout's hint, so it is lifted
            // before the form's own size is set.
            layout->setSizeConstraint(QLayout::SetDefaultConstraint);
            setFixedSize(form.bounds().size());
        }
    }
}

void ModalFormDialog::release(FormView& view)
{
    layout()->removeWidget(&view);
    view.hide();
    // Without a parent the view is no longer deleted by the dialog's destructor.
    view.setParent(nullptr);
}

void ModalFormDialog::reject()
{
    // alive() is tested first, so the form is not touched once the view reports itself dead.
    if (!view_.alive() || !view_.form()->visible()) {
        QDialog::reject();
        return;
    }
    askModelToClose();
}

void ModalFormDialog::closeEvent(QCloseEvent* event)
{
    // The event is ignored so that Qt does not close the window itself; the model may refuse.
    event->ignore();
    reject();
}

void ModalFormDialog::askModelToClose()
{
    platform::ui::Form* form = view_.form();
    // The lambda captures the form pointer alone, so it does not depend on this dialog when it
    // runs.
    renderer_.dispatch([form] { form->application().close(*form); });
}

} // namespace host
