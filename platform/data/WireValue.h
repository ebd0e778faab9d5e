#pragma once

#include "DataPacket.h"

#include <QByteArrayView>
#include <QJsonValue>
#include <QMap>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

namespace platform::data {

// Argument and result values of a server call, to and from JSON (format in PacketCodec.md):
// null, bool, double, integer, QString as plain JSON; QDate/QDateTime as {"$date":"ISO"};
// DataPacket as {"$packet":{...}}; ChangePacket as {"$delta":{...}}; QVariantList as an array.
// Decoding an unknown tag or shape raises platform::Error.
QJsonValue toWire(const QVariant& value);
QVariant fromWire(const QJsonValue& value);

// The same values written straight to compact UTF-8 JSON, without a document tree.
// On an unknown type `out` is left as it was and platform::Error is raised.
void appendWire(QByteArray& out, const QVariant& value);
QByteArray toWireBytes(const QVariant& value);
/// A whole call answer: {"result":<value>,"args":{"<position>":<value>,...}}, `args` holding
/// only the arguments the call changed (positions from 0, in ascending order).
QByteArray answerToJsonBytes(const QVariant& result, const QMap<int, QVariant>& changedArgs);

/// A call value written only when the answer is (a long list read from a query as it goes out):
/// `write` appends its wire JSON to `out`, calling `written` now and then, where what is in `out`
/// may be sent on before the rest is read.
struct DeferredWire {
    std::function<void(QByteArray& out, const std::function<void()>& written)> write;
};

/// The same answer written to `out` with `written` called where its bytes so far may leave: a
/// deferred result is read while the answer goes out.
void appendAnswer(QByteArray& out, const QVariant& result, const QMap<int, QVariant>& changedArgs,
                  const std::function<void()>& written);

/// A call answer as answerToJsonBytes writes it.
struct CallAnswer {
    QVariant result;
    QMap<int, QVariant> changedArgs;
};

/// The members of a JSON object that are all call values ({"module":…,"args":[…]}), read from
/// its bytes in one pass. Nothing when the text is not such an object in the plain form the
/// writers produce: the caller then reads it with the tree reader, which words any fault.
std::optional<QVariantMap> wireMembersFromJsonBytes(QByteArrayView json);
/// A call answer read the same way; nothing for anything else (an error answer, say) or a text
/// not in the writers' plain form.
/// With PacketForm::Columns, the packets in it come with their records in `columns`.
std::optional<CallAnswer> callAnswerFromJsonBytes(QByteArrayView json,
                                                  PacketForm form = PacketForm::Rows);

/// One entry of a batch's answer: what /v1/call would have answered, its body's text as it
/// stands in the batch's.
struct BatchAnswer {
    int status = 0;
    QByteArrayView body;
};

/// The entries of {"answers":[{"status":…,"body":…},…]}; nothing for any other text.
std::optional<std::vector<BatchAnswer>> batchAnswersFromJsonBytes(QByteArrayView json);

} // namespace platform::data

Q_DECLARE_METATYPE(platform::data::DeferredWire)
