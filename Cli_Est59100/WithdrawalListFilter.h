#pragma once

#include <QDateTime>
#include <QString>

/// What the list of withdrawals is asked for: the first arguments of GetRetiProdAcab as the
/// filter dialog's entries make them.
struct WithdrawalListFilter {
    QString produto;     ///< product tree code, or "T" for every product
    QDateTime dtInicial; ///< invalid (the date 0) when every date is asked for
    QDateTime dtFinal;
    QString todasDatas; ///< "T" for every date, empty for the range
};
