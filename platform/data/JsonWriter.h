#pragma once

#include <QByteArray>
#include <QStringView>

class QDate;
class QDateTime;

namespace platform::data {

/// Appends compact JSON (UTF-8) to a byte array, with no document tree in between.
/// The caller writes the punctuation; values are written whole and correctly escaped.
class JsonWriter {
public:
    explicit JsonWriter(QByteArray& out) : out_(out) {}

    void raw(const char* text);  ///< punctuation, or a key known to need no escaping
    void raw(char c) { out_.append(c); }
    void null() { raw("null"); }
    void boolean(bool value) { raw(value ? "true" : "false"); }
    /// The shortest text that reads back as the same double; null when not finite.
    void number(double value);
    void integer(int value);
    /// Quotes, backslash and control characters escaped; other text kept as UTF-8.
    void string(QStringView text);
    /// "2024-05-01T10:00:00", milliseconds only when not zero; null when invalid.
    void dateTime(const QDateTime& value);
    void date(const QDate& value); ///< "2024-05-01"; null when invalid

private:
    char* room(qsizetype extra); ///< space for `extra` bytes at the end; finish with done()
    void done(const char* end);

    QByteArray& out_;
};

} // namespace platform::data
