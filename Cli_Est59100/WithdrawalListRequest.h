#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

class WithdrawalListOwner;

/// Asks the server for the owner's withdrawals of a product ("T" = every product) and dates
/// (all-dates "T" = no range). The product goes through the unit's stProduto; it, the dates,
/// the all-dates mark and the segment are sent by reference and keep what the server leaves.
QVariant requestWithdrawalList(WithdrawalListOwner& owner, const QString& produto,
                               QDateTime& dtInicial, QDateTime& dtFinal, QString& todasDatas,
                               QString& segmento);
