#pragma once

#include "DataPacket.h"
#include "WireValue.h"

#include <QByteArrayView>
#include <QHash>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace platform::data {

/// Reads packets and call values straight from their JSON text, without a document tree, for
/// the plain JSON the writers produce: one pass, repeated texts and dates shared, not decoded
/// again. Whatever it does not take as it stands (other spellings JSON allows or QJsonDocument
/// tolerates, a fault of any kind) it leaves to the tree reader, which has the last word.
class PacketJsonReader {
public:
    explicit PacketJsonReader(QByteArrayView json, PacketForm form = PacketForm::Rows)
        : next_(json.data()), end_(json.data() + json.size()), form_(form)
    {}

    /// The packet, or nothing when the text is not a plain, well-formed packet.
    std::optional<DataPacket> read();
    /// An object whose members are all call values (WireValue.h), by name; nothing when the
    /// text is anything else or not plain.
    std::optional<QVariantMap> readWireMembers();
    /// {"result":…,"args":{"<position>":…}} and nothing else; nothing when the text is otherwise.
    std::optional<CallAnswer> readCallAnswer();
    /// {"answers":[{"status":…,"body":…},…]}: each body's text as it stands.
    std::optional<std::vector<BatchAnswer>> readBatchAnswers();

private:
    struct NotPlain {};
    /// What one field's values have been so far, to share a repeat instead of decoding it again.
    struct Column {
        FieldType type = FieldType::String;
        bool hasLast = false;
        QByteArrayView lastText; ///< JSON text of the value of the row above
        QVariant lastValue;
        QHash<QByteArray, QVariant> seen; ///< keys point into the JSON text
        bool sharing = true;              ///< stops once a field shows too many distinct values
        int reads = 0;                    ///< texts not equal to the one above
    };
    struct Text {
        QByteArrayView raw; ///< between the quotes, escapes as written
        bool escaped = false;
        bool ascii = true;
    };

    [[noreturn]] static void notPlain() { throw NotPlain{}; }
    template <class Read> auto whole(Read read) -> std::optional<decltype(read())>;
    void skipSpace();
    char peek();
    void expect(char c);
    bool take(char c);
    void literal(const char* word);
    Text text();
    QString decode(const Text& text) const;
    double number();
    void skipValue(int depth);

    template <class Item> void readArray(Item item);
    template <class Member> void readObject(Member member);
    DataPacket readPacket();
    ChangePacket readChangePacket();
    QList<FieldDef> readFields();
    void parseFields();
    FieldDef readField();
    QVariantList readRow();
    void readRecords(RecordColumns& records);
    void readValueInto(RecordColumns& records, int field);
    Change readChange();
    QVariantMap readChangeValues();
    QVariant readValue(Column& column);
    bool flag(const Column& column);
    const QVariant& shared(Column& column, const Text& text);
    QVariant readWire(int depth);
    QVariant readTagged();

    const char* next_;
    const char* end_;
    PacketForm form_;
    std::vector<Column> columns_;
    QList<FieldDef> fields_;            ///< of the packet being read
    QHash<QByteArray, int> fieldIndex_; ///< by name as UTF-8
};

} // namespace platform::data
