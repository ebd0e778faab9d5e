#pragma once

#include <QDialog>

namespace host {

class FormView;
class Renderer;

/// The dialog a modal form runs in, of a fixed size. Closing it (Escape on the dialog itself, the
/// window's close button) asks the model to close the form; the dialog ends when the model hides
/// it.
class ModalFormDialog : public QDialog {
    Q_OBJECT

public:
    ModalFormDialog(Renderer& renderer, FormView& view, QWidget* parent);
    /// Takes the view out again, so it outlives the dialog with its form.
    void release(FormView& view);

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void askModelToClose();

    Renderer& renderer_;
    FormView& view_;
};

} // namespace host
