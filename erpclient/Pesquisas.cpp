#include "erpclient/Pesquisas.h"

#include "erpclient/CurrentApplication.h"
#include "erpclient/VisibleFields.h"
#include "platform/data/Abort.h"
#include "platform/data/DataSource.h"
#include "platform/data/RecordSet.h"
#include "platform/ui/Application.h"

#include <algorithm>

namespace erpclient {

void PesquisaLista(platform::data::DataSource& source, const QString& keyField,
                   const QString& title, bool bareKeys, QString& list)
{
    platform::data::RecordSet* rows = source.dataSet();
    if (!rows)
        throw platform::Error(
            QStringLiteral("A fonte de dados %1 não tem registros.").arg(source.name()));
    const int keyIndex = rows->fieldByName(keyField).index();
    const auto listed = [bareKeys](QString key) {
        return bareKeys ? key
                        : QStringLiteral("'%1'").arg(
                              key.replace(QLatin1Char('\''), QStringLiteral("''")));
    };
    const QStringList shown = visibleFields(*rows);
    const QStringList before = list.isEmpty() ? QStringList() : list.split(QLatin1Char(','));
    QStringList lines;
    QList<int> checked;
    for (int row = 0; row < rows->recordCount(); ++row) {
        QStringList texts;
        for (const QString& name : shown)
            texts.append(rows->displayTextAt(row, rows->fieldByName(name).index()));
        lines.append(texts.join(QStringLiteral(" - ")));
        if (before.contains(listed(rows->valueAt(row, keyIndex).toString())))
            checked.append(row);
    }
    std::optional<QList<int>> chosen =
        currentApplication().backend().multiSelect(title, lines, checked);
    // cancelled: the earlier choice stands
    if (!chosen)
        return;
    std::sort(chosen->begin(), chosen->end());
    QStringList keys;
    for (int row : *chosen)
        keys.append(listed(rows->valueAt(row, keyIndex).toString()));
    list = keys.join(QLatin1Char(','));
}

bool Procura(platform::data::RecordSet& rows, const QString& title)
{
    const std::optional<int> found =
        currentApplication().backend().search(title, rows, visibleFields(rows));
    // When nothing is found, the record set is not moved from its current row.
    if (found)
        rows.moveTo(*found);
    return found.has_value();
}

} // namespace erpclient
