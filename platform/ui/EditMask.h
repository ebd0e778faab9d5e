#pragma once

#include <QChar>
#include <QList>
#include <QString>

namespace platform::ui {

/// An input mask "positions;keep literals;blank", e.g. "9999;0; " or "99.999.9999;1;_".
///
/// Positions: `9` optional digit, `0` required digit, `a` optional letter or digit, `A` required
/// one, `l` optional letter, `L` required one; `\` makes the next character a literal; every
/// other character is a literal. The second part `0` leaves the literals out of the text, `1`
/// keeps them; the third is the character shown in an empty position.
///
/// Input is held as one entry per position (a null QChar when empty). The text of an entry
/// list holds the filled positions up to the last one, with literals where they are kept
/// ("1" for "9999;0; "; "01.001" for "99.999.9999;1;_").
class EditMask {
public:
    EditMask() = default;
    explicit EditMask(const QString& mask);

    bool isEmpty() const { return items_.isEmpty(); }
    const QString& source() const { return source_; }
    bool keepsLiterals() const { return keepLiterals_; }
    QChar blank() const { return blank_; }
    int positionCount() const { return positions_; }

    QList<QChar> emptyEntries() const { return QList<QChar>(positions_); }
    /// Puts a character after the last filled position, skipping a typed literal that
    /// matches the next one; false when it does not fit.
    bool type(QList<QChar>& entries, QChar ch) const;
    bool backspace(QList<QChar>& entries) const;
    /// Entries from a text as `text` gives it (characters that fit nowhere are dropped).
    QList<QChar> entriesFromText(const QString& text) const;
    QString text(const QList<QChar>& entries) const;
    /// Every position with its blank or entry, every literal ("01.___.____").
    QString displayText(const QList<QChar>& entries) const;
    /// No required position empty; an input with nothing typed also counts as complete.
    bool isComplete(const QList<QChar>& entries) const;

private:
    struct Item {
        QChar literal; ///< null for an input position
        QChar kind;    ///< 9 0 a A l L
    };
    bool fits(QChar kind, QChar ch) const;
    int lastFilled(const QList<QChar>& entries) const;

    QString source_;
    QList<Item> items_;
    int positions_ = 0;
    bool keepLiterals_ = true;
    QChar blank_ = QLatin1Char('_');
};

} // namespace platform::ui
