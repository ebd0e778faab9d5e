/*
 * Turns the argument list into a DesktopOptions value: the options are declared, Qt parses them,
 * the texts are copied over, and then two rules are checked. The port must be a whole number from
 * 0 to 65535, and a server address must come with a database address. An option left out yields an
 * empty string, which stands for the default; the port alone has a default text here.
 */
#include "host/DesktopOptions.h"

#include "platform/data/Abort.h"

#include <QCommandLineParser>

namespace host {

DesktopOptions DesktopOptions::parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Estoque — Retirada para Produto Acabado.\n"
        "Sem --server, inicia um servidor de aplicação neste processo sobre um banco SQLite na "
        "pasta de dados do usuário, com dados de demonstração."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption server(
        QStringLiteral("server"),
        QStringLiteral(
            "Servidor de aplicação compartilhado (http://host:porta, ou https://host:porta "
            "para TLS; o certificado é conferido com as autoridades do sistema)."),
        QStringLiteral("url"));
    const QCommandLineOption database(
        QStringLiteral("database"),
        QStringLiteral("Banco compartilhado das consultas da tela, só leitura "
                       "(sqlite:CAMINHO ou postgresql://usuario@host:porta/banco)."),
        QStringLiteral("url"));
    const QCommandLineOption branch(QStringLiteral("branch"),
                                    QStringLiteral("Filial da sessão (padrão: a primeira filial)."),
                                    QStringLiteral("filial"));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Abre o módulo, grava uma imagem PNG da janela e termina."),
        QStringLiteral("arquivo"));
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QStringLiteral("Pasta do banco embutido (padrão: a pasta de dados do usuário)."),
        QStringLiteral("pasta"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Porta do servidor embutido (padrão: uma livre)."),
                                  QStringLiteral("porta"), QStringLiteral("0"));
    const QCommandLineOption reportsDir(
        QStringLiteral("reports-dir"),
        QStringLiteral("Pasta das definições de relatório (padrão: ERP_REPORTS_DIR, senão "
                       "reports ao lado do executável)."),
        QStringLiteral("pasta"));
    parser.addOptions({server, database, branch, screenshot, dataDir, port, reportsDir});
    // Besides parsing, process() ends the program itself for --help, --version and an unknown
    // option, so the lines below see only arguments Qt accepted. The first list entry is taken as
    // the program name.
    parser.process(arguments);

    DesktopOptions options;
    options.serverUrl = parser.value(server);
    options.databaseUrl = parser.value(database);
    options.branch = parser.value(branch);
    options.screenshotFile = parser.value(screenshot);
    options.dataDir = parser.value(dataDir);
    options.reportsDir = parser.value(reportsDir);
    bool portOk = false;
    // toInt gives 0 for text such as "abc", and 0 is a valid port here, so the flag is what tells
    // the two apart; "70000" converts but fails the range test.
    options.port = parser.value(port).toInt(&portOk);
    if (!portOk || options.port < 0 || options.port > 65535)
        throw platform::Error(QStringLiteral("Porta inválida: %1.").arg(parser.value(port)));
    // The reverse is accepted: --database without --server passes this check.
    if (!options.serverUrl.isEmpty() && options.databaseUrl.isEmpty())
        throw platform::Error(QStringLiteral(
            "Com --server, informe também --database com o banco compartilhado das consultas."));
    return options;
}

} // namespace host
