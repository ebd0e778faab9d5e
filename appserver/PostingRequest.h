#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>
#include <optional>
#include <platform/data/DataPacket.h>

namespace appserver {

/// The sixteen arguments of ConfirmaProdAcab, read once.
struct PostingRequest {
    std::optional<platform::data::ChangePacket> header;   ///< 1 withdrawal header
    std::optional<platform::data::ChangePacket> finished; ///< 2 finished-product posting line
    std::optional<platform::data::ChangePacket> items;    ///< 3 component items
    QString branch;            ///< 4 branch of the withdrawal and of the stock moved
    QString sessionBranch;     ///< 5 branch of the postings
    QString withdrawalNumber;  ///< 6 empty for a new withdrawal
    QString exitPosting;       ///< 7
    QString entryPosting;      ///< 8
    QDate date;                ///< 9 withdrawal date
    QDate processingDate;      ///< 10 the branch's, as the client knows it
    QString operatorCode;      ///< 12
    bool acceptIrregularStock; ///< 13
    bool reversal;             ///< 14 "S"
    QString productCode;       ///< 15 finished product's tree code as typed
    QString withdrawalType;    ///< 16

    static constexpr int evolutionDateArgument = 10; ///< 11, written back when posted

    /// Raises platform::Error for an argument that cannot be read (arguments already carry
    /// the registry's types).
    static PostingRequest fromArguments(const QVariantList& args);
};

} // namespace appserver
