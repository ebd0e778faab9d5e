/*
 * Builds the field definitions, packets and record sets that the data tests start from, and gives
 * GoogleTest readable output for Qt strings and variants. Small functions fill one FieldDef each;
 * addHeaderFields turns six of them into persistent fields, and headerPacket supplies three rows
 * for the same fields. Header joins the two into an open set standing on its first record, and
 * editedHeader runs a fixed series of changes on a Header and returns the resulting packet.
 */
#pragma once

#include "platform/data/RecordSet.h"

#include <QDateTime>
#include <ostream>

// readable failures
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
// GoogleTest finds PrintTo by argument-dependent lookup, so the overloads must be in the global
// namespace, where QString and QVariant are declared. The type name tells a double 3 from an int
// 3, which would both print as 3.
inline void PrintTo(const QVariant& value, std::ostream* out)
{
    *out << value.typeName() << '(' << value.toString().toStdString() << ')';
}

// Small record sets shaped like the screen's, for the data-layer tests.
namespace testsets {

using namespace platform::data;

inline FieldDef text(const char* name, int size, const char* label = "")
{
    // type is not set, so a text field relies on FieldDef's default.
    FieldDef def;
    def.name = QString::fromUtf8(name);
    def.size = size;
    def.label = QString::fromUtf8(label);
    return def;
}

inline FieldDef number(const char* name, const char* label = "", const char* format = "",
                       std::optional<double> maximum = std::nullopt)
{
    FieldDef def;
    def.name = QString::fromUtf8(name);
    def.type = FieldType::Float;
    def.label = QString::fromUtf8(label);
    def.displayFormat = QString::fromUtf8(format);
    def.maximum = maximum;
    return def;
}

inline FieldDef moment(const char* name, const char* label = "")
{
    FieldDef def;
    def.name = QString::fromUtf8(name);
    def.type = FieldType::DateTime;
    def.label = QString::fromUtf8(label);
    return def;
}

inline FieldDef flag(const char* name, bool calculated = false)
{
    FieldDef def;
    def.name = QString::fromUtf8(name);
    def.type = FieldType::Boolean;
    def.calculated = calculated;
    return def;
}

/// A few fields of the withdrawal header.
inline void addHeaderFields(RecordSet& set)
{
    // The order of these calls fixes the field indexes that tests pass to valueAt, such as 3 for
    // QTTOTLANCTO. The set must not be open yet, as addField would throw.
    set.addField(text("CDFILIAL", 4));
    set.addField(text("NRCTRLMOVEST", 10, "Nº Retirada"));
    set.addField(moment("DTMOVIESTQ", "Data Retirada"));
    set.addField(number("QTTOTLANCTO", "Quantidade", "#,##0.000", 9999999999.999));
    set.addField(number("VRUNILANCTO", "Valor Unit.", "#,##0.00", 9999999999.999));
    set.addField(text("CDTIPORETI", 2));
}

inline QDateTime day(int year, int month, int dayOfMonth)
{
    return QDate(year, month, dayOfMonth).startOfDay();
}

/// Three posted withdrawals, as the server sends them.
inline DataPacket headerPacket()
{
    DataPacket packet;
    // Labels, formats and maxima are absent here; in a set prepared by addHeaderFields they come
    // from the persistent fields.
    packet.fields = {text("CDFILIAL", 4),   text("NRCTRLMOVEST", 10), moment("DTMOVIESTQ"),
                     number("QTTOTLANCTO"), number("VRUNILANCTO"),    text("CDTIPORETI", 2)};
    packet.rows = {
        {"0001", "0000000001", day(2024, 5, 1), 2.5, 10.0, "01"},
        {"0001", "0000000002", day(2024, 5, 2), 1.0, 3.25, "02"},
        {"0001", "0000000003", day(2024, 5, 3), 7.0, QVariant(), "01"},
    };
    return packet;
}

/// An open header record set holding headerPacket().
struct Header {
    RecordSet set{QStringLiteral("cdsRetiProdAcab")};
    Header()
    {
        // Fields come first: an open set refuses addField, and a load without them would take its
        // fields from the packet.
        addHeaderFields(set);
        set.setData(headerPacket());
    }
    Field& operator[](const char* name) { return set.fieldByName(QString::fromUtf8(name)); }
};

/// The header's changes after one edit, one removal and one append, awkward texts included.
inline ChangePacket editedHeader()
{
    Header h;
    h.set.edit();
    h["QTTOTLANCTO"].setFloat(4.125);
    // A quote and a line break, two characters, which just fill the field's size of 2.
    h["CDTIPORETI"].setString("\"\n");
    h.set.post();
    h.set.last();
    h.set.remove();
    // The former row 2 is gone, so the new record becomes row 2 in turn.
    h.set.append();
    h["NRCTRLMOVEST"].setString(QString::fromUtf8("Nº"));
    // Dates are read day first: this is 2 June 2024.
    h["DTMOVIESTQ"].setText("02/06/2024");
    h.set.post();
    return h.set.changePacket();
}

} // namespace testsets
