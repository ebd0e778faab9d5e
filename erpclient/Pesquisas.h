#pragma once

#include <QString>

namespace platform::data {
class DataSource;
class RecordSet;
} // namespace platform::data

namespace erpclient {

/// Offers the rows of the data source for multiple selection under the title and writes the
/// keys chosen into `list`, in the order of the rows, separated by commas, each in single
/// quotes: "'01','03'" (with `bareKeys`, without quotes: "01,03"). Choosing nothing, or
/// cancelling, leaves the list empty. Each row is offered as its visible fields' texts
/// joined by " - ".
void PesquisaLista(platform::data::DataSource& source, const QString& keyField,
                   const QString& title, bool bareKeys, QString& list);

/// The search dialog over a record set's visible fields; the record found becomes current.
/// True when one was found.
bool Procura(platform::data::RecordSet& rows, const QString& title = QStringLiteral("Procurar"));

} // namespace erpclient
