#pragma once

#include <QString>

class QBoxLayout;
class QDialog;

namespace host {

/// The accepting button and "Cancelar" under a dialog's content, wired to its accept() and
/// reject().
void addAcceptCancel(QDialog& dialog, QBoxLayout& layout, const QString& acceptText);

} // namespace host
