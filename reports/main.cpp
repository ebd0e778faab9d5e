// erp-report: renders a report definition to PDF without a screen, with the same engine,
// definitions and parameter binding as the desktop's preview.

#include "erpclient/SharedDatabase.h"
#include "platform/data/Abort.h"
#include "reports/Report.h"
#include "reports/ReportFolder.h"

#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

namespace {

const QString connectionName = QStringLiteral("erp-report");

// The stream is built on first use and buffers its text; lines ending in '\n' are written out at
// the latest when it is destroyed at exit.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

QSqlDatabase openDatabase(const QString& url)
{
    // The prefix is 7 characters long, so `sqlite:data/erp.db` opens `data/erp.db`. The PostgreSQL
    // address below is passed on whole, with its scheme.
    if (url.startsWith(QLatin1String("sqlite:")))
        return erpclient::SharedDatabase::openSqlite(url.mid(7), connectionName);
    if (url.startsWith(QLatin1String("postgresql://")))
        return erpclient::SharedDatabase::openPostgres(url, connectionName);
    throw platform::Error(
        QStringLiteral("Endereço de banco de dados desconhecido: %1 (use sqlite:ARQUIVO ou "
                       "postgresql://...).")
            .arg(url));
}

reports::ReportDefinition definitionOf(const QString& code, const QString& folder)
{
    const QStringList files = reports::definitionFiles(folder, code);
    if (files.isEmpty())
        throw platform::Error(QStringLiteral("O relatório %1 não foi encontrado em '%2'.")
                                  .arg(code, QDir::toNativeSeparators(folder)));
    // Takes `CODE.json` if it exists, else the first variant by name. The other variants cannot be
    // chosen from here.
    return reports::ReportDefinition::load(files.first());
}

QString typeName(reports::ReportParameter::Type type)
{
    switch (type) {
    case reports::ReportParameter::Type::Date:
        return QStringLiteral("data, dd/mm/aaaa");
    case reports::ReportParameter::Type::List:
        return QStringLiteral("lista");
    case reports::ReportParameter::Type::Text:
        break;
    }
    return QStringLiteral("texto");
}

// Lists the parameters the definition declares. It needs no database, so a name that appears only
// in the query text is not shown.
void listParameters(const reports::ReportDefinition& definition)
{
    out() << QStringLiteral("Parâmetros do relatório %1 (%2):\n")
                 .arg(definition.code, definition.title);
    for (const reports::ReportParameter& p : definition.parameters)
        out() << QStringLiteral("  --param %1=...   %2 (%3)\n")
                     .arg(p.name, p.caption, typeName(p.type));
}

// Reads a given text according to the declared type. Text and list values pass unchanged; a date
// must fit one of two forms and is refused otherwise. An empty date text is refused too, so a date
// is left blank by not giving the parameter at all.
QVariant parameterValue(const reports::ReportParameter& parameter, const QString& text)
{
    if (parameter.type != reports::ReportParameter::Type::Date)
        return text;
    for (const QString& format : {QStringLiteral("dd/MM/yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate date = QDate::fromString(text, format);
        // Gives a date with time, set to the start of that day, not a plain date.
        if (date.isValid())
            return date.startOfDay();
    }
    throw platform::Error(
        QStringLiteral("Data inválida para %1: %2 (use dd/mm/aaaa).").arg(parameter.name, text));
}

// Builds the values in two passes: first a blank for each parameter the query uses, then the given
// assignments over them. The query therefore finds a value for all its names, and if a name is
// given twice the last one wins.
QMap<QString, QVariant> parameterValues(const reports::Report& report, const QSqlDatabase& db,
                                        const QStringList& given)
{
    const reports::ReportDefinition& definition = report.definition();
    const QStringList used = report.parameterNames(db);
    QMap<QString, QVariant> values;
    for (const QString& name : used) {
        const reports::ReportParameter* declared = definition.parameter(name);
        // a parameter not given is empty: no restriction where the report allows it
        values.insert(name, declared && declared->type == reports::ReportParameter::Type::Date
                                ? QVariant()
                                : QVariant(QStringLiteral("")));
    }
    for (const QString& assignment : given) {
        // Splits at the first equals sign, so the value may hold more of them: `P_X=a=b` sets P_X
        // to `a=b`. The name is put in upper case, so `p_x=` works as well.
        const qsizetype equals = assignment.indexOf(QLatin1Char('='));
        const QString name = assignment.left(equals).trimmed().toUpper();
        // Without an equals sign the position is -1 and left() returns the whole text, so an empty
        // name alone would not reveal the mistake.
        if (equals < 0 || name.isEmpty())
            throw platform::Error(
                QStringLiteral("Parâmetro mal escrito: %1 (use NOME=VALOR).").arg(assignment));
        const reports::ReportParameter* declared = definition.parameter(name);
        // A name is accepted if the definition declares it or the query uses it. This turns a
        // mistyped name into an error instead of a report silently run without that restriction.
        if (!declared && !used.contains(name))
            throw platform::Error(QStringLiteral("O relatório %1 não tem o parâmetro %2.")
                                      .arg(definition.code, name));
        const QString text = assignment.mid(equals + 1);
        // An undeclared name has no type to read it by, so its value is bound as text.
        values.insert(name, declared ? parameterValue(*declared, text) : QVariant(text));
    }
    return values;
}

// Carries out the command and returns the exit code for success; failures leave as platform::Error
// and become exit code 1 in main.
int run(QCommandLineParser& parser)
{
    const QStringList positional = parser.positionalArguments();
    const QString folder = reports::reportsFolder(parser.value(QStringLiteral("reports-dir")));
    // Handled before the checks below, so help works without --db and --out. With a code it lists
    // that report's parameters, without one the general usage.
    if (parser.isSet(QStringLiteral("help"))) {
        if (positional.isEmpty())
            out() << parser.helpText();
        else
            listParameters(definitionOf(positional.first(), folder));
        return 0;
    }
    if (positional.size() != 1)
        throw platform::Error(QStringLiteral("Informe um único código de relatório (erp-report "
                                             "--help)."));
    if (!parser.isSet(QStringLiteral("db")) || !parser.isSet(QStringLiteral("out")))
        throw platform::Error(QStringLiteral("Informe --db e --out (erp-report --help)."));

    // The definition is loaded before the database is opened, so an unknown code fails without a
    // connection. The connection must then come before parameterValues, which asks for the
    // parameter names of this database's query.
    reports::Report report(definitionOf(positional.first(), folder));
    const QSqlDatabase db = openDatabase(parser.value(QStringLiteral("db")));
    report.run(db, parameterValues(report, db, parser.values(QStringLiteral("param"))));
    const QString path = parser.value(QStringLiteral("out"));
    const int pages = report.renderPdf(path);
    out() << QStringLiteral("%1: %2 página(s) em %3\n")
                 .arg(report.definition().code)
                 .arg(pages)
                 .arg(QDir::toNativeSeparators(path));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // made for scheduled runs: no screen is needed
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is built, so the variable has to be set
    // before. A QGuiApplication is needed, not just a core one, because the pages are laid out
    // with fonts.
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("erp-report"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Gera um relatório em PDF sem tela. Com um código, --help lista os "
                       "parâmetros do relatório."));
    // Declared as an ordinary option, so that run() can answer it according to the code given.
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")},
                      QStringLiteral("Mostra esta ajuda ou os parâmetros do relatório.")});
    parser.addOption({QStringLiteral("db"),
                      QStringLiteral("Banco de dados: sqlite:ARQUIVO ou postgresql://..."),
                      QStringLiteral("endereço")});
    parser.addOption({QStringLiteral("param"), QStringLiteral("Valor de um parâmetro (repetível)."),
                      QStringLiteral("NOME=VALOR")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("Arquivo PDF a gravar."),
                      QStringLiteral("arquivo")});
    parser.addOption({QStringLiteral("reports-dir"),
                      QStringLiteral("Pasta das definições (padrão: ERP_REPORTS_DIR, senão "
                                     "reports ao lado do executável)."),
                      QStringLiteral("pasta")});
    parser.addPositionalArgument(QStringLiteral("relatório"),
                                 QStringLiteral("Código do relatório, como EST592."));
    // parse() reports a bad option and returns, whereas process() would print a message and end
    // the program itself.
    if (!parser.parse(application.arguments())) {
        err() << parser.errorText() << '\n';
        return 1;
    }
    try {
        return run(parser);
    } catch (const platform::Error& error) {
        // Messages go to the error stream, which keeps standard output to the result line or the
        // help text.
        err() << error.message() << '\n';
        return 1;
    }
}
