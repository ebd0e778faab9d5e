/*
 * Reads a report definition from JSON into a ReportDefinition. load reads the file and fromJson
 * takes the sections one after another, with small helpers for texts, types, alignment and page
 * layout. Missing essentials and unsupported values end in fault, which throws with the origin in
 * the message, so a caller gets a whole definition or none. Other gaps are filled with defaults.
 * Names of parameters, formats and fields become upper case, the form in which Report looks up
 * columns and parameters.
 */
#include "reports/ReportDefinition.h"

#include "platform/data/Abort.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>

namespace reports {

namespace {

// Marked noreturn, so a function such as parameterType may end in this call without returning a
// value.
[[noreturn]] void fault(const QString& origin, const QString& what)
{
    throw platform::Error(
        QStringLiteral("A definição de relatório '%1' não pôde ser lida: %2.").arg(origin, what));
}

QStringList lines(const QJsonValue& value)
{
    QStringList result;
    // A text may be written as one string or as an array with one string per line. toArray gives
    // an empty array for anything that is not an array, so only one of the two forms adds lines,
    // and a missing key gives an empty list.
    if (value.isString())
        result.append(value.toString());
    for (const QJsonValue& line : value.toArray())
        result.append(line.toString());
    return result;
}

// An unknown type is an error here, while a missing one means text.
ReportParameter::Type parameterType(const QString& text, const QString& origin)
{
    if (text.isEmpty() || text == QLatin1String("text"))
        return ReportParameter::Type::Text;
    if (text == QLatin1String("date"))
        return ReportParameter::Type::Date;
    if (text == QLatin1String("list"))
        return ReportParameter::Type::List;
    fault(origin, QStringLiteral("tipo de parâmetro desconhecido '%1'").arg(text));
}

// Unlike a parameter type, an unknown alignment is accepted and means left.
Qt::Alignment alignment(const QString& text)
{
    if (text == QLatin1String("right"))
        return Qt::AlignRight;
    if (text == QLatin1String("center"))
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

QPageLayout readPageLayout(const QJsonObject& page, const QString& origin)
{
    const QString size = page.value(QLatin1String("size")).toString(QStringLiteral("A4"));
    // A page without a size counts as A4; any other size is refused instead of being laid out on
    // the wrong paper.
    if (size != QLatin1String("A4"))
        fault(origin, QStringLiteral("tamanho de página '%1' não suportado").arg(size));
    const auto orientation =
        page.value(QLatin1String("orientation")).toString() == QLatin1String("landscape")
            ? QPageLayout::Landscape
            : QPageLayout::Portrait;
    const QJsonArray m = page.value(QLatin1String("marginsMm")).toArray();
    // The order is left, top, right, bottom: [15, 10, 10, 12] leaves 15 mm on the left and 12 mm
    // at the bottom. Any count other than four gives 10 mm on every side.
    const QMarginsF margins = m.size() == 4 ? QMarginsF(m[0].toDouble(), m[1].toDouble(),
                                                        m[2].toDouble(), m[3].toDouble())
                                            : QMarginsF(10, 10, 10, 10);
    return QPageLayout(QPageSize(QPageSize::A4), orientation, margins, QPageLayout::Millimeter);
}

} // namespace

ReportDefinition ReportDefinition::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fault(path, file.errorString());
    return fromJson(file.readAll(), path);
}

ReportDefinition ReportDefinition::fromJson(const QByteArray& json, const QString& origin)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A failed parse gives a null document, so this one test covers broken JSON as well as a root
    // that is an array.
    if (!document.isObject())
        fault(origin, error.errorString());
    const QJsonObject root = document.object();

    ReportDefinition d;
    d.code = root.value(QLatin1String("code")).toString();
    d.title = root.value(QLatin1String("title")).toString();
    // A value that is missing or not a string reads as empty, so this also catches a code written
    // as a number.
    if (d.code.isEmpty() || d.title.isEmpty())
        fault(origin, QStringLiteral("faltam o código ou o título"));
    d.pageLayout = readPageLayout(root.value(QLatin1String("page")).toObject(), origin);
    const QJsonObject font = root.value(QLatin1String("font")).toObject();
    d.fontFamily = font.value(QLatin1String("family")).toString(QStringLiteral("DejaVu Sans"));
    d.fontPointSize = font.value(QLatin1String("pointSize")).toDouble(8);

    for (const QJsonValue& value : root.value(QLatin1String("parameters")).toArray()) {
        const QJsonObject p = value.toObject();
        // The braces fill the fields by position, so this order must follow the declaration of
        // ReportParameter. The upper-case name is what Report::run puts in its set of list names.
        d.parameters.append({p.value(QLatin1String("name")).toString().toUpper(),
                             p.value(QLatin1String("caption")).toString(),
                             parameterType(p.value(QLatin1String("type")).toString(), origin),
                             p.value(QLatin1String("blank")).toString()});
    }
    const QJsonObject query = root.value(QLatin1String("query")).toObject();
    d.sql = lines(query.value(QLatin1String("sql")));
    d.sqlOracle = lines(query.value(QLatin1String("sql_oracle")));
    d.sqlMssql = lines(query.value(QLatin1String("sql_mssql")));
    d.sqlIb = lines(query.value(QLatin1String("sql_ib")));
    // Only the general text is required, because Report falls back to it when the one for a
    // dialect is empty.
    if (d.sql.isEmpty())
        fault(origin, QStringLiteral("falta o texto da consulta"));

    const QJsonObject formats = root.value(QLatin1String("formats")).toObject();
    for (auto it = formats.begin(); it != formats.end(); ++it)
        d.formats.insert(it.key().toUpper(), it.value().toString());
    d.pageHeader = lines(root.value(QLatin1String("pageHeader")));
    d.parameterBand = lines(root.value(QLatin1String("parameterBand")));
    const QJsonObject group = root.value(QLatin1String("group")).toObject();
    // Stays empty when the definition has no group.
    d.groupField = group.value(QLatin1String("field")).toString().toUpper();
    d.groupHeader = lines(group.value(QLatin1String("header")));
    d.groupFooter = lines(group.value(QLatin1String("footer")));
    for (const QJsonValue& value : root.value(QLatin1String("columns")).toArray()) {
        const QJsonObject c = value.toObject();
        // Filled by position as well. The upper-case field matches the column keys that
        // Report::run builds, and a column without a width gets 20 mm.
        d.columns.append({c.value(QLatin1String("field")).toString().toUpper(),
                          c.value(QLatin1String("caption")).toString(),
                          c.value(QLatin1String("widthMm")).toDouble(20),
                          alignment(c.value(QLatin1String("align")).toString())});
    }
    if (d.columns.isEmpty())
        fault(origin, QStringLiteral("faltam as colunas"));
    d.summary = lines(root.value(QLatin1String("summary")));
    return d;
}

const ReportParameter* ReportDefinition::parameter(const QString& name) const
{
    // Ignores case, so callers need not convert the name first. The pointer leads into the
    // `parameters` list and is valid only while that list is unchanged; an unknown name gives
    // nullptr.
    for (const ReportParameter& p : parameters)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

} // namespace reports
