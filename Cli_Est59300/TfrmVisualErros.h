#pragma once

#include "collaborators/SharedClientLibrary.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Panel.h"

/// The error viewer "Visualização dos Erros": the error records of the entry screen's last
/// server answer as sentences, either those of the withdrawal as a whole or those of one
/// component item. It reads the entry screen's records, so it lists nothing without it.
class TfrmVisualErros : public platform::ui::Form {
public:
    explicit TfrmVisualErros(platform::ui::Application& application);
    ~TfrmVisualErros() override;

    platform::ui::Panel* Panel1;
    platform::ui::ListBox* lsbErros;
    erpclient::TMessages msgPadrao;

    void FormActivate();
    void FormClose(platform::ui::CloseAction& action);

private:
    void declareMessages();
    /// The keys of msgPadrao for the errors the current view lists, in record order.
    QStringList messageKeys() const;
};

/// Opens the error viewer modally: kind "L" lists the withdrawal's errors, any other kind
/// those of the item of that product code. Returns when the dialog has been closed.
void CriaVisualizaErros(const QString& kind, const QString& productCode);
