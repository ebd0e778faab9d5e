/*
 * Formats single JSON values straight into a byte array that is kept larger than its text. A value
 * asks need() for its worst-case size, writes through a plain pointer and moves next_ once its
 * text is complete, so a failed attempt can be written over. grow() claims the array's spare
 * capacity and resets the three pointers; flush() cuts the array back to the written length and
 * clears them. Common numbers, ASCII text and local dates take short paths, the rest goes to the
 * general routines of the standard library or Qt.
 */
#include "JsonWriter.h"

#include <QDateTime>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace platform::data {

namespace {

const char hexDigits[] = "0123456789abcdef";

// ASCII characters a JSON text takes as they stand
constexpr auto plainAscii = [] {
    // DEL (0x7f) counts as plain, since JSON forbids only the control characters below 0x20. The
    // table ends at 0x7f, so the range is tested before indexing.
    std::array<bool, 0x80> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[std::size_t(c)] = c != '"' && c != '\\';
    return plain;
}();

/// Writes a number of at most four decimals (quantities, prices) without the general
/// shortest-form search, when the text reads back as the very same double. Returns the end,
/// or nullptr when the number is not of that kind. `out` has room for 32 bytes.
char* writeShortDecimal(char* out, double value)
{
    static constexpr double scales[] = {10, 100, 1000, 10000};
    // The first scale that makes the value whole gives the fewest decimals: 0.05 fails with 10
    // (0.5) and passes with 100 (5).
    for (int decimals = 1; decimals <= 4; ++decimals) {
        const double scaled = value * scales[decimals - 1];
        // Below this bound a double holds whole numbers exactly and the qint64 cast cannot
        // overflow.
        if (std::abs(scaled) >= 1e15)
            return nullptr;
        if (scaled != std::trunc(scaled))
            continue;
        char digits[24];
        const qint64 whole = qint64(scaled);
        const std::size_t length = std::size_t(
            std::to_chars(digits, digits + sizeof digits, whole < 0 ? -whole : whole).ptr - digits);
        char* p = out;
        if (whole < 0)
            *p++ = '-';
        // For 12.5 the digits are "125" with one decimal, so two go before the point. For 0.05
        // they are "5" with two decimals: a 0 stands before the point and one zero fills the gap
        // after it.
        const std::size_t intLength = length > std::size_t(decimals) ? length - decimals : 0;
        if (intLength == 0)
            *p++ = '0';
        p = std::copy(digits, digits + intLength, p);
        *p++ = '.';
        p = std::fill_n(p, decimals - int(length - intLength), '0');
        p = std::copy(digits + intLength, digits + length, p);
        double check = 0;
        // The multiplication may have rounded to a whole number; reading the text back catches
        // that, and the caller then writes over it from the same place.
        if (std::from_chars(out, p, check).ptr != p || check != value)
            return nullptr;
        return p;
    }
    return nullptr;
}

char* writeUnicodeEscape(char* p, char16_t unit)
{
    *p++ = '\\';
    *p++ = 'u';
    *p++ = hexDigits[unit >> 12];
    *p++ = hexDigits[(unit >> 8) & 0xf];
    *p++ = hexDigits[(unit >> 4) & 0xf];
    *p++ = hexDigits[unit & 0xf];
    return p;
}

char* writeAsciiEscape(char* p, char16_t unit)
{
    char shortForm = 0;
    switch (unit) {
    case u'"':
        shortForm = '"';
        break;
    case u'\\':
        shortForm = '\\';
        break;
    case u'\b':
        shortForm = 'b';
        break;
    case u'\f':
        shortForm = 'f';
        break;
    case u'\n':
        shortForm = 'n';
        break;
    case u'\r':
        shortForm = 'r';
        break;
    case u'\t':
        shortForm = 't';
        break;
    default:
        return writeUnicodeEscape(p, unit);
    }
    *p++ = '\\';
    *p++ = shortForm;
    return p;
}

// Fills exactly `width` places from the right, padding with zeros: 7 in two places gives 07. The
// value must not be negative or need more digits.
char* writeDigits(char* p, int value, int width)
{
    for (int i = width - 1; i >= 0; --i, value /= 10)
        p[i] = char('0' + value % 10);
    return p + width;
}

char* writeIsoDate(char* p, const QDate& day)
{
    p = writeDigits(p, day.year(), 4);
    *p++ = '-';
    p = writeDigits(p, day.month(), 2);
    *p++ = '-';
    return writeDigits(p, day.day(), 2);
}

// four-digit years; Qt writes nothing at all for the others
bool plainYear(const QDate& day)
{
    return day.year() >= 1 && day.year() <= 9999;
}

} // namespace

// With null pointers the written length is the array's own size, so text that others appended
// after a flush is kept. Capacity at least doubles, to keep repeated growth cheap. The array may
// move, so all three pointers are derived anew.
void JsonWriter::grow(qsizetype bytes)
{
    const qsizetype written = begin_ ? next_ - begin_ : out_.size();
    const qsizetype needed = written + bytes;
    if (out_.capacity() < needed)
        out_.reserve(std::max(needed, 2 * out_.capacity() + 256));
    out_.resize(std::max(needed, out_.capacity()));
    begin_ = out_.data();
    next_ = begin_ + written;
    end_ = begin_ + out_.size();
}

void JsonWriter::flush()
{
    if (!begin_)
        return;
    // Without this cut the array would end in unused bytes. Null pointers make the next need()
    // call grow(), which takes the array's size afresh.
    out_.resize(next_ - begin_);
    begin_ = next_ = end_ = nullptr;
}

void JsonWriter::raw(QByteArrayView text)
{
    need(text.size());
    std::memcpy(next_, text.data(), std::size_t(text.size()));
    next_ += text.size();
}

void JsonWriter::number(double value)
{
    if (!std::isfinite(value)) {
        null();
        return;
    }
    need(32);
    // whole numbers, the most common kind, are quicker written as integers: same digits
    if (std::abs(value) < 1e15 && value == std::trunc(value))
        next_ = std::to_chars(next_, next_ + 32, qint64(value)).ptr;
    else if (char* end = writeShortDecimal(next_, value))
        next_ = end;
    else
        next_ = std::to_chars(next_, next_ + 32, value, std::chars_format::general).ptr;
}

void JsonWriter::integer(int value)
{
    need(16);
    next_ = std::to_chars(next_, next_ + 16, value).ptr;
}

void JsonWriter::string(QStringView text)
{
    // at most six bytes (\uXXXX) for each UTF-16 unit, plus the quotes
    need(6 * text.size() + 2);
    char* p = next_;
    *p++ = '"';
    const char16_t* it = text.utf16();
    const char16_t* const end = it + text.size();
    while (it != end) {
        while (it != end && *it < 0x80 && plainAscii[*it])
            *p++ = char(*it++);
        if (it == end)
            break;
        const char16_t unit = *it++;
        if (unit < 0x80) {
            if (unit < 0x20 || unit == u'"' || unit == u'\\')
                p = writeAsciiEscape(p, unit);
            else
                *p++ = char(unit);
        } else if (unit < 0x800) {
            *p++ = char(0xc0 | (unit >> 6));
            *p++ = char(0x80 | (unit & 0x3f));
        } else if (QChar::isHighSurrogate(unit) && it != end && QChar::isLowSurrogate(*it)) {
            // Two units become four bytes, well within the reserved room: D83D DE00 is U+1F600,
            // written F0 9F 98 80.
            const char32_t code = QChar::surrogateToUcs4(unit, *it++);
            *p++ = char(0xf0 | (code >> 18));
            *p++ = char(0x80 | ((code >> 12) & 0x3f));
            *p++ = char(0x80 | ((code >> 6) & 0x3f));
            *p++ = char(0x80 | (code & 0x3f));
        } else if (QChar::isSurrogate(unit)) {
            // a lone half of a pair is no UTF-8: the escape keeps it, as Qt's own writer does
            p = writeUnicodeEscape(p, unit);
        } else {
            *p++ = char(0xe0 | (unit >> 12));
            *p++ = char(0x80 | ((unit >> 6) & 0x3f));
            *p++ = char(0x80 | (unit & 0x3f));
        }
    }
    *p++ = '"';
    next_ = p;
}

void JsonWriter::string(QByteArrayView utf8)
{
    need(utf8.size() + 2);
    char* p = next_;
    *p++ = '"';
    for (const char c : utf8) {
        // Unsigned, so that bytes from 0x80 up do not become negative indexes.
        const auto byte = static_cast<unsigned char>(c);
        // next_ has not moved yet, so the bytes copied so far are dropped and the whole text is
        // written again.
        if (byte >= 0x80 || !plainAscii[byte]) {
            // escapes and other scripts as a QString's are written: checked and alike
            string(QString::fromUtf8(utf8));
            return;
        }
        *p++ = c;
    }
    *p++ = '"';
    next_ = p;
}

void JsonWriter::dateTime(const QDateTime& value)
{
    if (!value.isValid()) {
        null();
        return;
    }
    const QDate day = value.date();
    // Text for a local time carries no zone; for the others Qt adds it, such as a final Z for UTC.
    if (value.timeSpec() != Qt::LocalTime || !plainYear(day)) {
        string(value.toString(value.time().msec() ? Qt::ISODateWithMs : Qt::ISODate));
        return;
    }
    const QTime time = value.time();
    need(32);
    char* p = next_;
    *p++ = '"';
    p = writeIsoDate(p, day);
    *p++ = 'T';
    p = writeDigits(p, time.hour(), 2);
    *p++ = ':';
    p = writeDigits(p, time.minute(), 2);
    *p++ = ':';
    p = writeDigits(p, time.second(), 2);
    if (time.msec()) {
        *p++ = '.';
        p = writeDigits(p, time.msec(), 3);
    }
    *p++ = '"';
    next_ = p;
}

void JsonWriter::midnight(const QDate& value)
{
    if (!value.isValid()) {
        null();
        return;
    }
    if (!plainYear(value)) {
        dateTime(value.startOfDay());
        return;
    }
    // Holds the closing quote too; the copy leaves out the terminating zero byte.
    static constexpr char time[] = "T00:00:00\"";
    need(32);
    char* p = next_;
    *p++ = '"';
    p = writeIsoDate(p, value);
    std::memcpy(p, time, sizeof time - 1);
    next_ = p + sizeof time - 1;
}

void JsonWriter::date(const QDate& value)
{
    if (!value.isValid()) {
        null();
        return;
    }
    if (!plainYear(value)) {
        string(value.toString(Qt::ISODate));
        return;
    }
    need(16);
    char* p = next_;
    *p++ = '"';
    p = writeIsoDate(p, value);
    *p++ = '"';
    next_ = p;
}

} // namespace platform::data
