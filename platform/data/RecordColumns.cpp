/*
 * Stores the records of a set as one typed array per field, beside a parallel list of record ids.
 * Whole-row calls and the field-by-field append calls end in the same arrays, where one position
 * in every column and in `ids_` belongs to one record. Texts are spans into a block of characters
 * per column, so moving a row moves offsets and not characters. A record built field by field
 * counts in size() only once its id has been added.
 */
#include "RecordColumns.h"

#include <algorithm>
#include <limits>

namespace platform::data {

namespace {

// the text of a value, without a copy when it holds one already
QString textOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return *static_cast<const QString*>(value.constData());
    return value.toString();
}

template <class Item> void insertAt(std::vector<Item>& items, std::size_t at, Item item)
{
    // `at` may equal the size, which adds the item at the end; later items move up one place.
    items.insert(items.begin() + std::ptrdiff_t(at), std::move(item));
}

template <class Item> void eraseAt(std::vector<Item>& items, std::size_t at)
{
    items.erase(items.begin() + std::ptrdiff_t(at));
}

} // namespace

RecordColumns::RecordColumns(const QList<FieldDef>& defs)
{
    columns_.resize(std::size_t(defs.size()));
    for (qsizetype i = 0; i < defs.size(); ++i)
        columns_[std::size_t(i)].type = defs[i].type;
}

RecordColumns::RecordColumns(const QList<FieldDef>& defs, RecordColumns from,
                             const QList<int>& source)
    : RecordColumns(defs)
{
    // The ids move first because the loop below counts the records by them when it fills a field
    // that has no source.
    ids_ = std::move(from.ids_);
    for (std::size_t f = 0; f < columns_.size(); ++f) {
        const int column = source[qsizetype(f)];
        if (column >= 0) {
            // The whole column moves, so `source` may name a column for one field only: a second
            // field would get what the first left behind.
            columns_[f] = std::move(from.columns_[std::size_t(column)]);
            continue;
        }
        for (std::size_t row = 0; row < ids_.size(); ++row)
            appendNull(int(f));
    }
}

// For String the visitor gets the spans, not `characters`, so growing or erasing through it leaves
// the block of characters alone.
template <class Visit> void RecordColumns::Column::withValues(Visit visit)
{
    switch (type) {
    case FieldType::String:
        visit(texts);
        return;
    case FieldType::Float:
        visit(numbers);
        return;
    case FieldType::DateTime:
        visit(moments);
        return;
    case FieldType::Boolean:
        visit(flags);
        return;
    }
}

void RecordColumns::reserve(int rows)
{
    const auto count = std::size_t(rows);
    ids_.reserve(count);
    for (Column& column : columns_) {
        column.nulls.reserve(count);
        column.withValues([&](auto& values) { values.reserve(count); });
    }
}

QVariant RecordColumns::value(int row, int field) const
{
    return columns_[std::size_t(field)].at(std::size_t(row));
}

QVariantList RecordColumns::row(int row) const
{
    QVariantList values;
    values.reserve(qsizetype(columns_.size()));
    for (const Column& column : columns_)
        values.append(column.at(std::size_t(row)));
    return values;
}

void RecordColumns::append(const QVariantList& values, quint64 id)
{
    insert(size(), values, id);
}

void RecordColumns::insert(int at, const QVariantList& values, quint64 id)
{
    // `values` needs an entry for each column. The id follows them, so size() gives the old count
    // while the columns grow.
    for (std::size_t i = 0; i < columns_.size(); ++i)
        columns_[i].insert(std::size_t(at), values[qsizetype(i)]);
    insertAt(ids_, std::size_t(at), id);
}

void RecordColumns::erase(int at)
{
    for (Column& column : columns_)
        column.erase(std::size_t(at));
    eraseAt(ids_, std::size_t(at));
}

void RecordColumns::setValue(int row, int field, const QVariant& value)
{
    columns_[std::size_t(field)].set(std::size_t(row), value);
}

void RecordColumns::renumber(quint64 first)
{
    // With `first` 7, three records become 7, 8 and 9.
    for (quint64& id : ids_)
        id = first++;
}

void RecordColumns::appendNull(int field)
{
    Column& column = columns_[std::size_t(field)];
    column.nulls.push_back(true);
    // A placeholder keeps the value array as long as `nulls`, so one row number works for both.
    column.withValues([](auto& values) { values.emplace_back(); });
}

void RecordColumns::appendText(int field, QLatin1StringView text)
{
    Column& column = columns_[std::size_t(field)];
    column.nulls.push_back(false);
    column.texts.push_back(column.stored(text));
}

void RecordColumns::appendText(int field, QStringView text)
{
    Column& column = columns_[std::size_t(field)];
    column.nulls.push_back(false);
    // No neighbour is compared here; in field-by-field building a repeat shares its characters
    // through appendRepeat, which copies the span.
    column.texts.push_back(column.stored(text, nullptr));
}

void RecordColumns::appendRepeat(int field)
{
    Column& column = columns_[std::size_t(field)];
    // back() of a bit vector is a proxy into it; the cast takes the value out before the push.
    column.nulls.push_back(bool(column.nulls.back()));
    column.withValues([](auto& values) { values.push_back(values.back()); });
}

void RecordColumns::appendNumber(int field, double value)
{
    Column& column = columns_[std::size_t(field)];
    column.nulls.push_back(false);
    column.numbers.push_back(value);
}

void RecordColumns::appendMoment(int field, const QDateTime& value)
{
    Column& column = columns_[std::size_t(field)];
    // An invalid date counts as null, so at() gives an empty QVariant for it.
    column.nulls.push_back(!value.isValid());
    column.moments.push_back(value);
}

void RecordColumns::appendFlag(int field, bool value)
{
    Column& column = columns_[std::size_t(field)];
    column.nulls.push_back(false);
    column.flags.push_back(char(value));
}

// --- Column ------------------------------------------------------------------------------------

QVariant RecordColumns::Column::at(std::size_t row) const
{
    // The null mark is read first: the array beneath holds a placeholder such as 0.0 or an empty
    // span, which looks like a real value.
    if (nulls[row])
        return {};
    switch (type) {
    case FieldType::String: {
        return textAt(row).toString();
    }
    case FieldType::Float:
        return numbers[row];
    case FieldType::DateTime:
        return moments[row];
    case FieldType::Boolean:
        return flags[row] != 0;
    }
    return {};
}

QStringView RecordColumns::Column::textAt(std::size_t row) const
{
    const Span span = texts[row];
    return QStringView(characters.data() + span.offset, qsizetype(span.length));
}

// a text equal to its neighbour's (a list's repeated codes) shares its characters
RecordColumns::Span RecordColumns::Column::stored(QStringView text, const Span* neighbour)
{
    // After "AB" and "CD" the second span is {2, 2}; another "CD" inserted below it gets {2, 2}
    // again and the block stays at 4 characters.
    if (neighbour &&
        QStringView(characters.data() + neighbour->offset, qsizetype(neighbour->length)) == text)
        return *neighbour;
    // Offsets have 32 bits, so the block may hold 4294967295 characters at most. The check
    // precedes the write, so a refused text adds nothing to the block.
    if (characters.size() + std::size_t(text.size()) > std::numeric_limits<quint32>::max())
        throw std::length_error("record set texts beyond 4 Gi characters");
    const Span span{quint32(characters.size()), quint32(text.size())};
    characters.insert(characters.end(), text.utf16(), text.utf16() + text.size());
    return span;
}

RecordColumns::Span RecordColumns::Column::stored(QLatin1StringView text)
{
    if (characters.size() + std::size_t(text.size()) > std::numeric_limits<quint32>::max())
        throw std::length_error("record set texts beyond 4 Gi characters");
    const Span span{quint32(characters.size()), quint32(text.size())};
    const std::size_t start = characters.size();
    characters.resize(start + std::size_t(text.size()));
    // The byte passes through unsigned char because a signed one would be extended: 0xE9 must
    // become 0x00E9, not 0xFFE9.
    std::transform(text.begin(), text.end(), characters.begin() + std::ptrdiff_t(start),
                   [](char c) { return char16_t(static_cast<unsigned char>(c)); });
    return span;
}

void RecordColumns::Column::insert(std::size_t at, const QVariant& value)
{
    const bool null = value.isNull();
    insertAt(nulls, at, null);
    switch (type) {
    case FieldType::String: {
        const Span* above = at > 0 ? &texts[at - 1] : nullptr;
        // stored() runs before the new span goes in, while `above` still points at its element; it
        // adds to `characters` only.
        insertAt(texts, at, null ? Span{} : stored(textOf(value), above));
        break;
    }
    case FieldType::Float:
        insertAt(numbers, at, null ? 0.0 : value.toDouble());
        break;
    case FieldType::DateTime:
        insertAt(moments, at, null ? QDateTime() : value.toDateTime());
        break;
    case FieldType::Boolean:
        insertAt(flags, at, char(!null && value.toBool()));
        break;
    }
}

void RecordColumns::Column::erase(std::size_t at)
{
    // For a text only the span goes: its characters stay in the block, since another row may share
    // them.
    eraseAt(nulls, at);
    withValues([at](auto& values) { eraseAt(values, at); });
}

void RecordColumns::Column::set(std::size_t at, const QVariant& value)
{
    const bool null = value.isNull();
    nulls[at] = null;
    switch (type) {
    case FieldType::String:
        // a text put back as it was keeps its place
        texts[at] = null ? Span{} : stored(textOf(value), &texts[at]);
        break;
    case FieldType::Float:
        numbers[at] = null ? 0.0 : value.toDouble();
        break;
    case FieldType::DateTime:
        moments[at] = null ? QDateTime() : value.toDateTime();
        break;
    case FieldType::Boolean:
        flags[at] = char(!null && value.toBool());
        break;
    }
}

} // namespace platform::data
