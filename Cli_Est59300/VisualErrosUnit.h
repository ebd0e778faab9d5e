#pragma once

#include <QString>

class TfrmVisualErros;
namespace platform::data {
class RecordSet;
}

/// Values shared by the routines of the error viewer's unit; they live while the module is
/// loaded.
struct VisualErrosUnit {
    TfrmVisualErros* frmVisualErros = nullptr; ///< the dialog while it exists
    bool boIdCriado = false;                   ///< a dialog instance exists
    QString stTipoErro;  ///< "L": the withdrawal's errors; anything else: one item's
    QString stCdProduto; ///< CDARVPROD of the item whose errors the item view lists
    /// The entry screen's error records while it exists; the viewer lists them.
    platform::data::RecordSet* errorRecords = nullptr;
};

/// The unit's values.
VisualErrosUnit& visualErrosUnit();
/// Back to the values loading the module gives.
void initVisualErrosUnit();
