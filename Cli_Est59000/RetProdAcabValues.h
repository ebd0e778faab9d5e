#pragma once

#include <QDateTime>
#include <QPoint>
#include <QString>

/// The entry screen's own values; they live with the screen.
struct RetProdAcabValues {
    /// First date of the last list request, as the server left it (by reference); invalid =
    /// the date 0, as when every date was asked for.
    QDateTime dtFiltroIni;
    QDateTime dtFiltroFim; ///< last date of the last list request; see dtFiltroIni
    QString stTodasDatas;  ///< "T" when the last list request asked for every date
    QString stSegmento;    ///< market segment of the last list request ("T" = none)
    /// An item row was opened for insert or edit; read by cdsItemRetAcabBeforePost, which then
    /// runs the stock-origin routine again.
    bool boVerificaItem = false;
    /// Where the error menu pops up; read by sbtVisualizaErrosClick.
    QPoint ptMenuErros;
};
