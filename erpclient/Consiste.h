#pragma once

#include "platform/data/DataPacket.h"

#include <QString>
#include <QVariant>

namespace platform::ui {
class Control;
class DBGrid;
} // namespace platform::ui

namespace erpclient {

// ---- texts ------------------------------------------------------------------------------

/// True when the text is empty or holds only blanks.
bool EmptyString(const QString& text);
/// The text right-aligned to the width with leading zeros ("1" at 4 gives "0001"); blanks
/// around it are dropped first, a blank text stays empty, a longer text is left whole.
QString Ajusta(const QString& text, int width);
/// The text without leading and trailing blanks.
QString AllTrim(const QString& text);
/// The text repeated count times (empty for a count below 1).
QString Replicate(const QString& text, int count);

// ---- messages and server answers ---------------------------------------------------------

/// Shows the text as an error message; with abort, then ends the command silently
/// (throws platform::Abort).
void MensErro(const QString& text, bool abort);

/// The data packet of a normal server answer, as it came (in columns when the reader kept it
/// so: read `rows` only from its inRows()). An error answer (ServerError) is shown as an
/// error when `report` and the command is abandoned silently; a normal answer that is no
/// packet raises platform::Error. The help context is kept for the callers' sake only.
platform::data::DataPacket CheckResultServ(const QVariant& answer, bool report = true,
                                           int helpContext = 0);

/// Returns true for a usable branch: one held in FILIAL of the shared database. Otherwise,
/// with `report`, shows "Filial <code> não cadastrada." and abandons; without, gives false.
bool ValidaFilial(const QString& code, bool report = true);

// ---- controls ----------------------------------------------------------------------------

/// Enables or disables every control inside the container (not the container itself).
void SetChildEnabled(platform::ui::Control& container, bool enabled);
/// Index of the grid column bound to the field, -1 when none.
int IndiceCol(const platform::ui::DBGrid& grid, const QString& fieldName);
/// The text the grid shows for the field in the current row (what is being typed, in the
/// current cell); with `trimmed`, without leading and trailing blanks.
QString GridText(const platform::ui::DBGrid& grid, const QString& fieldName, bool trimmed = false);

} // namespace erpclient
