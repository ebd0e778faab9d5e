#pragma once

#include <QList>
#include <QString>
#include <platform/data/DataPacket.h>

namespace appserver {

/// One error record of a posting answer, as the client's error record set reads it.
struct PostingError {
    QString code;    ///< CDERRO
    QString object;  ///< CDOBJETO: the product's tree code, or the branch for a branch-wide error
    QString object2; ///< CDOBJETO2: the same code, two blanks and the name

    static PostingError about(const QString& code, const QString& objectCode, const QString& name);
    bool operator==(const PostingError&) const = default;
};

/// The error codes the client acts on; any of them in an answer means nothing was posted.
namespace postingErrorCodes {
inline const QString componentInactive = QStringLiteral("EST59000_1");
inline const QString componentWithoutStock = QStringLiteral("EST59000_2");
inline const QString finishedInactive = QStringLiteral("EST59000_3");
inline const QString finishedWithoutStock = QStringLiteral("EST59000_4");
inline const QString componentNotOfType = QStringLiteral("EST59000_5");
inline const QString stockIrregular = QStringLiteral("LIB00200_3");
inline const QString inventoryPending = QStringLiteral("LIB00200_4");
} // namespace postingErrorCodes

/// The error records as the answer's packet (fields CDERRO, CDOBJETO, CDOBJETO2).
platform::data::DataPacket errorPacket(const QList<PostingError>& errors);

} // namespace appserver
