/*
 * Reads JSON packets, call answers and batch answers in one forward pass over a text, without
 * building a tree. The public readers run through `whole`, which turns any refusal, thrown at
 * whatever depth, into an empty optional so the caller can fall back on the tree reader. They
 * share the cursor `next_`, which each parsing step leaves just past what it consumed. Field
 * definitions must be known before values are read, since `readFields` sets up the `columns_` that
 * type, check and share them. Many results are views into the input, so the input must outlive the
 * reader's use of them.
 */
#include "PacketJsonReader.h"

#include "Abort.h"
#include "IsoDateTime.h"

#include <QSet>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>

namespace platform::data {

namespace {

constexpr int maxDepth = 64;          // deeper than any packet: left to the tree reader
constexpr qsizetype maxShared = 1024; // distinct values kept per field for sharing
constexpr int fewValues = 8; // a field read fewer times than this keeps none: small packets

bool isDigit(char c)
{
    // Tests the ASCII range directly, so the result does not depend on the locale and negative
    // char values are accepted as input.
    return c >= '0' && c <= '9';
}

// bytes a text takes as they stand: not a quote, a backslash, a control character or non-ASCII
constexpr auto plainTextBytes = [] {
    std::array<bool, 256> plain{};
    // 0x7F stays plain, because JSON bars only raw control characters below 0x20. The table is
    // indexed by unsigned char, so bytes from 0x80 up land on entries that remain false.
    for (int c = 0x20; c < 0x80; ++c)
        plain[std::size_t(c)] = c != '"' && c != '\\';
    return plain;
}();

bool sameText(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), std::size_t(a.size())) == 0;
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QVariant holding(QString text)
{
    // The variant is made with an empty string inside and the text is moved into it, so no second
    // reference to the string data is taken.
    QVariant value{QMetaType::fromType<QString>()};
    *static_cast<QString*>(value.data()) = std::move(text);
    return value;
}

std::optional<FieldType> fieldTypeNamed(QByteArrayView name)
{
    if (name == "string")
        return FieldType::String;
    if (name == "float")
        return FieldType::Float;
    if (name == "datetime")
        return FieldType::DateTime;
    if (name == "boolean")
        return FieldType::Boolean;
    // An escaped spelling of a type name also ends up here, since the caller passes the undecoded
    // bytes.
    return std::nullopt;
}

// Where the array starting at `p` ends, by brackets and quotes alone: nothing is checked, so a
// text found this way is only ever compared with one read properly before.
const char* endOfBrackets(const char* p, const char* end)
{
    if (p == end || *p != '[')
        return nullptr;
    // Square and curly brackets share one counter. Brackets inside quotes do not count, so in
    // [{"name":"a]"}] the depth goes 1, 2, 1, 0 and the end is found after the last bracket, not
    // inside the name.
    int depth = 0;
    bool inText = false;
    for (; p != end; ++p) {
        const char c = *p;
        if (inText) {
            if (c == '\\') {
                if (++p == end)
                    return nullptr; // the escaped character is skipped
            } else if (c == '"') {
                inText = false;
            }
        } else if (c == '"') {
            inText = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if ((c == ']' || c == '}') && --depth == 0) {
            // The decrement runs only for a closing bracket, because the test before && must hold
            // first.
            return p + 1;
        }
    }
    return nullptr;
}

// "0", "12": a position as the answer writer spells it; -1 for any other text
int positionNamed(QByteArrayView text)
{
    // Six digits at most keep the sum below within int. Refusing a leading zero gives each
    // position a single spelling, so "1" and "01" cannot both name argument 1.
    if (text.isEmpty() || text.size() > 6 || (text.size() > 1 && text.front() == '0'))
        return -1;
    int position = 0;
    for (const char c : text) {
        if (!isDigit(c))
            return -1;
        position = position * 10 + (c - '0');
    }
    return position;
}

// Field lists come again and again (the same record sets in every call, the same answers):
// the last few read on a thread are kept by their exact text.
struct KnownFields {
    // An owned copy, because the text it was read from may be gone by the next lookup.
    QByteArray text;
    QList<FieldDef> fields;
    QHash<QByteArray, int> index;
};
constexpr std::size_t keptFieldLists = 16;
constexpr qsizetype longestKeptFieldList = 16 * 1024; // bytes: a request cannot make it hold much

std::deque<KnownFields>& fieldListsSeen()
{
    // One list per thread, so no lock is needed. The entries outlive the reader that added them.
    thread_local std::deque<KnownFields> known;
    return known;
}

const KnownFields* knownFields(QByteArrayView text)
{
    // The pointer returned is into the deque and can dangle once a later `rememberFields` drops
    // that entry, so the caller copies what it needs at once.
    for (const KnownFields& known : fieldListsSeen())
        if (sameText(known.text, text))
            return &known;
    return nullptr;
}

void rememberFields(QByteArrayView text, const QList<FieldDef>& fields,
                    const QHash<QByteArray, int>& index)
{
    if (text.size() > longestKeptFieldList)
        return;
    auto& known = fieldListsSeen();
    // The oldest entry goes first, whatever its use: a hit does not move an entry back.
    if (known.size() == keptFieldLists)
        known.pop_front();
    known.push_back({text.toByteArray(), fields, index});
}

} // namespace

// what `read` makes of the whole text; nothing when it is not plain
template <class Read> auto PacketJsonReader::whole(Read read) -> std::optional<decltype(read())>
{
    try {
        auto value = read();
        skipSpace();
        // Anything but blanks after the value refuses the whole text, so a result stands for all
        // of the input and not just a valid beginning.
        if (next_ != end_)
            notPlain();
        return value;
    } catch (const NotPlain&) {
        return std::nullopt;
    } catch (const Error&) {
        return std::nullopt; // the tree reader finds the same fault and words it
    }
}

std::optional<DataPacket> PacketJsonReader::read()
{
    return whole([this] { return readPacket(); });
}

std::optional<QVariantMap> PacketJsonReader::readWireMembers()
{
    return whole([this] {
        QVariantMap members;
        readObject([&](QByteArrayView key) {
            const QString name = QString::fromUtf8(key);
            // QVariantMap would silently replace the earlier value, so a repeated key is refused
            // before it is inserted.
            if (members.contains(name))
                notPlain();
            members.insert(name, readWire(1));
        });
        return members;
    });
}

void PacketJsonReader::skipSpace()
{
    // The cast matters where char is signed: without it, bytes from 0x80 up would be negative and
    // miss this quick exit. Other control characters fall through to the loop, which leaves them
    // for the caller to refuse.
    if (next_ != end_ && static_cast<unsigned char>(*next_) > ' ')
        return; // the writers put no blanks between tokens
    while (next_ != end_ && (*next_ == ' ' || *next_ == '\n' || *next_ == '\r' || *next_ == '\t'))
        ++next_;
}

char PacketJsonReader::peek()
{
    skipSpace();
    // Running out of text is refused here, so callers may use `*next_` after a peek without
    // checking for the end.
    if (next_ == end_)
        notPlain();
    return *next_;
}

void PacketJsonReader::expect(char c)
{
    if (peek() != c)
        notPlain();
    ++next_;
}

bool PacketJsonReader::take(char c)
{
    // The end of the text is not a plain "no": peek throws, so an unclosed array or object cannot
    // pass for a finished one.
    if (peek() != c)
        return false;
    ++next_;
    return true;
}

void PacketJsonReader::literal(const char* word)
{
    // Blanks are not skipped here; the callers have peeked already and stand on the first letter.
    // The remaining length is checked before the comparison, so a text ending in "tru" is not read
    // past its end.
    const auto length = qsizetype(std::strlen(word));
    if (end_ - next_ < length || std::memcmp(next_, word, std::size_t(length)) != 0)
        notPlain();
    next_ += length;
}

PacketJsonReader::Text PacketJsonReader::text()
{
    expect('"');
    // The text is only checked and measured here. Decoding is left to `decode`, so keys and
    // repeated values can be compared as raw bytes without making a QString.
    Text result;
    const char* start = next_;
    while (true) {
        while (next_ != end_ && plainTextBytes[static_cast<unsigned char>(*next_)])
            ++next_;
        if (next_ == end_)
            notPlain();
        const auto c = static_cast<unsigned char>(*next_);
        if (c == '"')
            break;
        if (c < 0x20)
            notPlain();
        if (c >= 0x80)
            result.ascii = false;
        if (c == '\\') {
            result.escaped = true;
            if (++next_ == end_)
                notPlain();
            if (*next_ == 'u') {
                // Five bytes are the u and its four hex digits. The cursor then moves to the last
                // digit, and the common step below moves past it.
                if (end_ - next_ < 5)
                    notPlain();
                for (int i = 1; i <= 4; ++i)
                    if (hexValue(next_[i]) < 0)
                        notPlain();
                // The null test is needed because strchr also finds the terminator of its list, so
                // a zero byte after a backslash would otherwise count as a known escape.
                next_ += 4;
            } else if (*next_ == '\0' || !std::strchr("\"\\/bfnrt", *next_)) {
                notPlain();
            }
        }
        ++next_;
    }
    // The view excludes both quotes and points into the input; it is taken before the cursor steps
    // over the closing quote.
    result.raw = QByteArrayView(start, next_ - start);
    ++next_;
    // Checked once here, and only when a non-ASCII byte was met, so that `decode` and the users of
    // the raw view can take valid UTF-8 for granted.
    if (!result.ascii && !result.raw.isValidUtf8())
        notPlain();
    return result;
}

QString PacketJsonReader::decode(const Text& text) const
{
    // Without escapes the bytes are the text. For pure ASCII, Latin-1 gives the same characters as
    // UTF-8 with a simpler conversion.
    if (!text.escaped)
        return text.ascii ? QString::fromLatin1(text.raw) : QString::fromUtf8(text.raw);
    QString result;
    // No escape decodes to more UTF-16 units than it has bytes, and neither does UTF-8, so the raw
    // size is enough room.
    result.reserve(text.raw.size());
    const char* p = text.raw.data();
    const char* const end = p + text.raw.size();
    while (p != end) {
        const char* run = p;
        while (p != end && *p != '\\')
            ++p;
        // Runs are cut only at backslashes, which never occur inside a multi-byte UTF-8 sequence,
        // so no character is split between two conversions.
        result.append(QString::fromUtf8(run, p - run));
        if (p == end)
            break;
        // Reading past the backslash needs no bounds check: `text` has already required a
        // complete, known escape, with four hex digits after a u.
        const char escape = p[1];
        p += 2;
        switch (escape) {
        case 'b':
            result.append(u'\b');
            break;
        case 'f':
            result.append(u'\f');
            break;
        case 'n':
            result.append(u'\n');
            break;
        case 'r':
            result.append(u'\r');
            break;
        case 't':
            result.append(u'\t');
            break;
        case 'u': {
            char16_t unit = 0;
            for (int i = 0; i < 4; ++i)
                unit = char16_t(unit * 16 + hexValue(p[i]));
            result.append(QChar(unit)); // halves of a pair come one by one
            p += 4;
            break;
        }
        default:
            result.append(QLatin1Char(escape));
            break; // " \ /
        }
    }
    return result;
}

double PacketJsonReader::number()
{
    // strict JSON: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    skipSpace();
    const char* start = next_;
    const char* p = next_;
    auto digits = [&] {
        const char* first = p;
        while (p != end_ && isDigit(*p))
            ++p;
        if (p == first)
            notPlain();
    };
    if (p != end_ && *p == '-')
        ++p;
    // After a leading zero no further digit is taken. "012" is thus read as 0 with the cursor on
    // the 1, and the caller refuses it when it looks for a comma or a closing bracket.
    if (p != end_ && *p == '0')
        ++p;
    else
        digits();
    if (p != end_ && *p == '.') {
        ++p;
        digits();
    }
    if (p != end_ && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end_ && (*p == '+' || *p == '-'))
            ++p;
        digits();
    }
    double value = 0;
    // The grammar is checked by hand first because from_chars is looser than JSON: it would also
    // take "inf", "nan" or "1.". It must then stop exactly where the hand check did.
    const auto [stop, error] = std::from_chars(start, p, value);
    if (error != std::errc() || stop != p)
        notPlain(); // out of range: the tree reader refuses it
    next_ = p;
    // QJsonDocument keeps a whole number as an integer, which has no negative zero
    return value == 0 ? 0.0 : value;
}

void PacketJsonReader::skipValue(int depth)
{
    // Bounds the recursion, and with it the stack. A value skipped at depth 1 may nest down to
    // depth 64; one level more is refused.
    if (depth > maxDepth)
        notPlain();
    switch (peek()) {
    case '{':
        // Skipping still checks the grammar of all it passes over, so an ignored member with
        // broken JSON refuses the whole text. Repeated keys inside it are not noticed.
        ++next_;
        if (take('}'))
            return;
        // After a comma another key is required, so a trailing comma is refused.
        do {
            text();
            expect(':');
            skipValue(depth + 1);
        } while (take(','));
        expect('}');
        return;
    case '[':
        ++next_;
        if (take(']'))
            return;
        do
            skipValue(depth + 1);
        while (take(','));
        expect(']');
        return;
    case '"':
        text();
        return;
    case 't':
        literal("true");
        return;
    case 'f':
        literal("false");
        return;
    case 'n':
        literal("null");
        return;
    default:
        // Any other first character arrives here, a stray bracket included, and is refused for
        // want of a digit.
        number();
        return;
    }
}

std::optional<CallAnswer> PacketJsonReader::readCallAnswer()
{
    return whole([this] {
        CallAnswer answer;
        bool haveResult = false;
        bool haveArgs = false;
        readObject([&](QByteArrayView key) {
            // A second "result" fails this test and falls through to the refusal, and so does a
            // second "args".
            if (key == "result" && !haveResult) {
                answer.result = readWire(1);
                haveResult = true;
            } else if (key == "args" && !haveArgs) {
                readObject([&](QByteArrayView position) {
                    const int at = positionNamed(position);
                    if (at < 0 || answer.changedArgs.contains(at))
                        notPlain();
                    answer.changedArgs.insert(at, readWire(1));
                });
                haveArgs = true;
            } else {
                notPlain(); // an error answer, or more than the writers write
            }
        });
        // Both members must be present, though "args" may be an empty object when no argument
        // changed.
        if (!haveResult || !haveArgs)
            notPlain();
        return answer;
    });
}

std::optional<std::vector<BatchAnswer>> PacketJsonReader::readBatchAnswers()
{
    return whole([this] {
        std::vector<BatchAnswer> answers;
        bool haveAnswers = false;
        readObject([&](QByteArrayView key) {
            if (key != "answers" || haveAnswers)
                notPlain();
            haveAnswers = true;
            readArray([&] {
                std::optional<double> status;
                std::optional<QByteArrayView> body;
                readObject([&](QByteArrayView member) {
                    if (member == "status" && !status) {
                        status = number();
                    } else if (member == "body" && !body) {
                        // Blanks are skipped before the start is noted, so the view begins on the
                        // body's first byte. It ends right after the last one, since skipping a
                        // value leaves trailing blanks unread.
                        skipSpace();
                        const char* start = next_;
                        skipValue(1);
                        // The body stays a view of undecoded JSON inside the input. Only its
                        // grammar has been checked; what it holds is for a later read.
                        body = QByteArrayView(start, next_ - start);
                    } else {
                        notPlain();
                    }
                });
                // The status must be a whole number: 200.5 becomes 200 as an int, differs from the
                // double, and is refused.
                if (!status || !body || *status != double(int(*status)))
                    notPlain();
                answers.push_back({int(*status), *body});
            });
        });
        if (!haveAnswers)
            notPlain();
        return answers;
    });
}

// calls `item` for each element of an array, the reader standing on it
template <class Item> void PacketJsonReader::readArray(Item item)
{
    // The item must consume exactly one value, or the comma or bracket expected next will not be
    // found.
    expect('[');
    if (take(']'))
        return;
    do
        item();
    while (take(','));
    expect(']');
}

// calls `member` with each key of an object, the reader standing on the key's value
template <class Member> void PacketJsonReader::readObject(Member member)
{
    expect('{');
    if (take('}'))
        return;
    do {
        const Text key = text();
        expect(':');
        // Keys are handed on as raw bytes, which equal the real name only when nothing is escaped.
        // Refusing escapes lets every `member` compare and look up keys directly.
        if (key.escaped)
            notPlain();
        member(key.raw);
    } while (take(','));
    expect('}');
}

DataPacket PacketJsonReader::readPacket()
{
    DataPacket packet;
    bool haveFields = false;
    bool haveRows = false;
    readObject([&](QByteArrayView key) {
        if (key == "fields") {
            // Rows need the columns set up by `readFields`, and a second field list would replace
            // those columns, so the order and the single occurrence are both enforced.
            if (haveFields || haveRows)
                notPlain(); // repeated, or after the rows it types
            packet.fields = readFields();
            haveFields = true;
        } else if (key == "rows") {
            if (!haveFields || haveRows)
                notPlain();
            // Both forms apply the same type rules. Columns fills typed storage directly, while
            // the other form builds a list of variants per row.
            if (form_ == PacketForm::Columns) {
                auto records = std::make_shared<RecordColumns>(packet.fields);
                readRecords(*records);
                packet.columns = std::move(records);
            } else {
                readArray([&] { packet.rows.append(readRow()); });
            }
            haveRows = true;
        } else {
            skipValue(1);
        }
    });
    // Rows are accepted only after fields, so checking for rows covers both.
    if (!haveRows)
        notPlain();
    return packet;
}

// changes met before the fields that type them are read once the fields are
ChangePacket PacketJsonReader::readChangePacket()
{
    ChangePacket packet;
    const char* changes = nullptr;
    bool haveFields = false;
    bool haveChanges = false;
    readObject([&](QByteArrayView key) {
        if (key == "changes") {
            if (changes || haveChanges)
                notPlain();
            if (haveFields) {
                readArray([&] { packet.changes.append(readChange()); });
                haveChanges = true;
                return;
            }
            // The place is noted and the value skipped with its grammar checked. For
            // {"changes":[…],"fields":[…]} the cursor later returns here, once the types are
            // known.
            skipSpace();
            changes = next_;
            skipValue(1);
        } else if (key == "fields") {
            if (haveFields)
                notPlain();
            packet.fields = readFields();
            haveFields = true;
        } else {
            skipValue(1);
        }
    });
    if (!haveFields || (!changes && !haveChanges))
        notPlain();
    if (haveChanges)
        return packet;
    const char* const after = next_;
    // The cursor goes back to the changes, then returns to just past the packet's closing brace,
    // so a reader of the enclosing value carries on in the right place.
    next_ = changes;
    readArray([&] { packet.changes.append(readChange()); });
    next_ = after;
    return packet;
}

QList<FieldDef> PacketJsonReader::readFields()
{
    skipSpace();
    const char* const start = next_;
    const char* const stop = endOfBrackets(start, end_);
    // A text found here is byte for byte one that `parseFields` accepted before, so its list and
    // index can be used without parsing again.
    if (const KnownFields* known =
            stop ? knownFields(QByteArrayView(start, stop - start)) : nullptr) {
        fields_ = known->fields;
        fieldIndex_ = known->index;
        next_ = stop;
    } else {
        parseFields();
        // Reached only when parsing succeeded, since a refusal throws; a faulty list is never
        // remembered.
        rememberFields(QByteArrayView(start, next_ - start), fields_, fieldIndex_);
    }
    // Columns start afresh for each field list, even a remembered one. They hold views into this
    // input and the last value of each field, which must not carry over to another packet.
    columns_.clear();
    columns_.reserve(std::size_t(fields_.size()));
    for (const FieldDef& def : std::as_const(fields_)) {
        Column column;
        column.type = def.type;
        columns_.push_back(std::move(column));
    }
    return fields_;
}

void PacketJsonReader::parseFields()
{
    fields_.clear();
    fieldIndex_.clear();
    QSet<QString> upperNames;
    readArray([&] {
        FieldDef def = readField();
        // Names are compared in upper case for uniqueness, but the index below keeps the exact
        // spelling, so change keys must match in case.
        const QString upper = def.name.toUpper();
        if (upperNames.contains(upper))
            notPlain(); // names are unique whatever the case
        upperNames.insert(upper);
        // The position is taken before the append, so the first field gets 0. The key is the
        // decoded name in UTF-8, the same bytes an unescaped key has in a change.
        fieldIndex_.insert(def.name.toUtf8(), int(fields_.size()));
        fields_.append(std::move(def));
    });
}

FieldDef PacketJsonReader::readField()
{
    FieldDef def;
    std::optional<FieldType> type;
    bool haveName = false;
    bool haveSize = false;
    readObject([&](QByteArrayView key) {
        if (key == "name") {
            if (haveName)
                notPlain();
            def.name = decode(text());
            haveName = true;
        } else if (key == "type") {
            const Text name = text();
            if (type)
                notPlain();
            type = fieldTypeNamed(name.raw);
            if (!type)
                notPlain();
        } else if (key == "size") {
            const double size = number();
            // The range is tested before the conversion, as a double outside int cannot be
            // converted. 2147483648 and 10.5 are both refused; a missing size leaves the default
            // of `FieldDef`.
            if (haveSize || size < 0 || size > std::numeric_limits<int>::max() ||
                size != std::floor(size))
                notPlain();
            def.size = int(size);
            haveSize = true;
        } else {
            skipValue(2);
        }
    });
    // An absent name and an empty one are treated alike, so a name read as "" is refused too.
    if (def.name.isEmpty() || !type)
        notPlain();
    def.type = *type;
    return def;
}

QVariantList PacketJsonReader::readRow()
{
    QVariantList values;
    values.reserve(qsizetype(columns_.size()));
    readArray([&] {
        // Tested before each value, because the number of values so far is the index of the next
        // column. A row that is too long is refused here, one too short after the loop.
        if (values.size() == qsizetype(columns_.size()))
            notPlain();
        values.append(readValue(columns_[std::size_t(values.size())]));
    });
    if (values.size() != qsizetype(columns_.size()))
        notPlain();
    return values;
}

void PacketJsonReader::readRecords(RecordColumns& records)
{
    const int count = int(columns_.size());
    readArray([&] {
        int field = 0;
        readArray([&] {
            // Keeps the field number inside `columns_` before it is used; the count after the
            // inner loop catches a record that is too short.
            if (field == count)
                notPlain();
            readValueInto(records, field++);
        });
        if (field != count)
            notPlain();
        records.endRecord(quint64(records.size()));
    });
}

// readValue's rules, the value going straight into its field: a text as it stands when it needs
// no decoding, and one equal to the record above's shared with it
void PacketJsonReader::readValueInto(RecordColumns& records, int field)
{
    Column& column = columns_[std::size_t(field)];
    switch (peek()) {
    case 'n':
        literal("null");
        records.appendNull(field);
        // Without this, A, null, A would make the third record repeat the null above it instead of
        // A.
        column.hasLast = false; // a repeat is of the record just above
        return;
    case 't':
    case 'f':
        records.appendFlag(field, flag(column));
        return;
    case '"': {
        const Text value = text();
        if (column.type == FieldType::DateTime) {
            // Goes through `shared` so that a moment repeated down the column is parsed once and
            // then reused.
            records.appendMoment(field, shared(column, value).toDateTime());
            return;
        }
        if (column.type != FieldType::String)
            notPlain();
        // Safe for the first record as well: fresh columns have no last text, so a repeat is
        // appended only when the record above holds the same one.
        if (column.hasLast && sameText(value.raw, column.lastText))
            records.appendRepeat(field);
        else if (value.ascii && !value.escaped)
            records.appendText(field, QLatin1StringView(value.raw));
        else
            records.appendText(field, QStringView(decode(value)));
        column.hasLast = true;
        // Only the view is kept, which costs no copy but needs the input to stay in place while
        // records are read.
        column.lastText = value.raw;
        return;
    }
    default: {
        const double value = number();
        if (column.type != FieldType::Float)
            notPlain();
        records.appendNumber(field, value);
        return;
    }
    }
}

Change PacketJsonReader::readChange()
{
    std::optional<QVariantMap> newValues;
    std::optional<QVariantMap> oldValues;
    std::optional<QByteArrayView> op;
    readObject([&](QByteArrayView key) {
        if (key == "new" || key == "old") {
            // One branch serves both sides, and a side given twice is refused even when the first
            // was an empty object.
            std::optional<QVariantMap>& values = key == "new" ? newValues : oldValues;
            if (values)
                notPlain();
            values = readChangeValues();
        } else if (key == "op") {
            const Text name = text();
            if (op || name.escaped)
                notPlain();
            op = name.raw;
        } else {
            skipValue(1);
        }
    });
    Change change;
    // The sides are judged only after the whole object is read, so "op" may come before or after
    // them. An insert needs "new", a delete "old" and a modify both; a missing or unknown op is
    // refused.
    if (op == "insert" && newValues) {
        change.op = Change::Op::Insert;
        change.newValues = std::move(*newValues);
    } else if (op == "modify" && oldValues && newValues) {
        change.op = Change::Op::Modify;
        change.oldValues = std::move(*oldValues);
        change.newValues = std::move(*newValues);
    } else if (op == "delete" && oldValues) {
        change.op = Change::Op::Delete;
        change.oldValues = std::move(*oldValues);
    } else {
        notPlain();
    }
    return change;
}

QVariantMap PacketJsonReader::readChangeValues()
{
    QVariantMap values;
    // One flag per field catches a repeated key, which the map would otherwise overwrite in
    // silence.
    std::vector<bool> seen(fields_.size());
    readObject([&](QByteArrayView key) {
        // fromRawData wraps the key's bytes without copying, which is enough for a lookup that
        // ends before the input changes.
        const auto found = fieldIndex_.constFind(QByteArray::fromRawData(key.data(), key.size()));
        if (found == fieldIndex_.cend() || seen[std::size_t(*found)])
            notPlain();
        seen[std::size_t(*found)] = true;
        // the writers put the keys in name order, so each goes at the end
        values.insert(values.cend(), fields_[*found].name,
                      readValue(columns_[std::size_t(*found)]));
    });
    return values;
}

QVariant PacketJsonReader::readWire(int depth)
{
    // Only lists go deeper through this method. A tagged object needs no depth passed on, because
    // nothing it contains is read by `readWire` again.
    if (depth > maxDepth)
        notPlain();
    switch (peek()) {
    case 'n':
        literal("null");
        return {};
    case 't':
        literal("true");
        return true;
    case 'f':
        literal("false");
        return false;
    case '"':
        return holding(decode(text()));
    case '[': {
        QVariantList list;
        readArray([&] { list.append(readWire(depth + 1)); });
        return list;
    }
    case '{':
        return readTagged();
    default:
        return number();
    }
}

// {"$date":…}, {"$packet":…} or {"$delta":…}, the tag alone
QVariant PacketJsonReader::readTagged()
{
    QVariant value;
    readObject([&](QByteArrayView tag) {
        // A valid value here means a tag has been read already, so a second member is refused. An
        // unknown tag leaves the value invalid and is refused below, as is an empty object after
        // the loop.
        if (value.isValid())
            notPlain();
        if (tag == "$date")
            value = wireDateFromIso(decode(text()));
        else if (tag == "$packet")
            value = QVariant::fromValue(readPacket());
        else if (tag == "$delta")
            value = QVariant::fromValue(readChangePacket());
        if (!value.isValid())
            notPlain();
    });
    if (!value.isValid())
        notPlain();
    return value;
}

// true or false, in a boolean field only
bool PacketJsonReader::flag(const Column& column)
{
    // The caller has peeked a t or f, so one letter decides which word must follow; "tru" or
    // "fals" is then refused by `literal`.
    const bool value = *next_ == 't';
    literal(value ? "true" : "false");
    if (column.type != FieldType::Boolean)
        notPlain();
    return value;
}

QVariant PacketJsonReader::readValue(Column& column)
{
    switch (peek()) {
    case 'n':
        literal("null");
        // Null is allowed in a field of any type and becomes an invalid variant, which still takes
        // its place in the row or its key in the change.
        return {};
    case 't':
    case 'f':
        return flag(column);
    case '"': {
        const Text value = text();
        if (column.type != FieldType::String && column.type != FieldType::DateTime)
            notPlain();
        return shared(column, value);
    }
    default: {
        const double value = number();
        if (column.type != FieldType::Float)
            notPlain();
        return value;
    }
    }
}

const QVariant& PacketJsonReader::shared(Column& column, const Text& text)
{
    // The cheapest case first: a value equal to the last one needs neither hash nor decoding, and
    // does not count as a read.
    if (column.hasLast && sameText(text.raw, column.lastText))
        return column.lastValue;
    const QByteArray key = QByteArray::fromRawData(text.raw.data(), text.raw.size());
    QVariant value;
    // With `fewValues` at 8, the first eight reads only count and the ninth is the first to be
    // looked up and kept, so short columns never fill the hash.
    const bool keeping = column.sharing && ++column.reads > fewValues;
    const auto found = keeping ? column.seen.constFind(key) : column.seen.cend();
    if (found != column.seen.cend()) {
        value = *found;
    } else {
        if (column.type == FieldType::String) {
            value = holding(decode(text));
        } else {
            const QDateTime moment = dateTimeFromIso(decode(text));
            if (!moment.isValid())
                notPlain();
            value = moment;
        }
        // The key still points into the input, so the hash is usable only while that text lives.
        if (keeping && column.seen.size() < maxShared)
            column.seen.insert(key, value);
        else if (keeping)
            column.sharing = false;
    }
    column.hasLast = true;
    column.lastText = text.raw;
    column.lastValue = std::move(value);
    // The reference is to the column's own slot, which the next different text overwrites, so
    // callers copy or convert it at once.
    return column.lastValue;
}

} // namespace platform::data
