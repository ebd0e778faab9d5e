#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

class QDate;
class QDateTime;

namespace platform::data {

/// Appends compact JSON (UTF-8) to a byte array, with no document tree in between.
/// The caller writes the punctuation; values are written whole and correctly escaped.
/// The array holds what was written once the writer is flushed or gone.
class JsonWriter {
public:
    explicit JsonWriter(QByteArray& out) : out_(out) {}
    ~JsonWriter() { flush(); }
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    /// Brings the array up to date; others may then append to it, and writing goes on after them.
    void flush();

    void raw(QByteArrayView text); ///< punctuation, or a key known to need no escaping
    void raw(char c)
    {
        need(1);
        *next_++ = c;
    }
    void null() { raw("null"); }
    void boolean(bool value) { raw(value ? "true" : "false"); }
    /// The shortest text that reads back as the same double; null when not finite.
    void number(double value);
    void integer(int value);
    /// Quotes, backslash and control characters escaped; other text kept as UTF-8.
    void string(QStringView text);
    /// The same for a text given in UTF-8.
    void string(QByteArrayView utf8);
    /// "2024-05-01T10:00:00", milliseconds only when not zero; null when invalid.
    void dateTime(const QDateTime& value);
    void date(const QDate& value); ///< "2024-05-01"; null when invalid
    /// A date-time field's value for a bare date, "2024-05-01T00:00:00": a day carries no time
    /// zone, so no local-time conversion is made. Null when invalid.
    void midnight(const QDate& value);

private:
    void need(qsizetype bytes)
    {
        if (end_ - next_ < bytes)
            grow(bytes);
    }
    void grow(qsizetype bytes);

    QByteArray& out_;
    // the array is sized ahead of the writing; these point into it (null once flushed)
    char* begin_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

} // namespace platform::data
