// erp-appserver: serves the remote data modules over HTTP/JSON (PROTOCOL.md).
#include "AppServer.h"
#include "DatabaseUrl.h"
#include "DemoSeed.h"
#include "OperatorAccounts.h"
#include "PasswordHash.h"
#include "Schema.h"
#include "ServerConfig.h"
#include "WriteTransaction.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <platform/data/Abort.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Draws 16 characters from the system's random source; the 56 signs leave out I, O, l, o, 0 and 1,
// which are easily misread when copied from the console.
QString generatedPassword()
{
    static const QString alphabet =
        QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789");
    QString password;
    for (int i = 0; i < 16; ++i)
        password.append(alphabet.at(int(QRandomGenerator::system()->bounded(alphabet.size()))));
    return password;
}

// Refuses text that is not a whole number, zero, negatives and values too large for int: "64"
// gives 64, while "0", "-3" and "7d" raise an error that names the option.
int positiveNumber(const QString& text, const QCommandLineOption& option)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number <= 0)
        throw platform::Error(QStringLiteral("--%1 pede um número positivo, não \"%2\".")
                                  .arg(option.names().constFirst(), text));
    return number;
}

// Seeding and password setting both open the database here, and a run takes only one of these
// paths, so the fixed connection name is used once.
QSqlDatabase openDatabase(const QString& url)
{
    return appserver::DatabaseUrl::parse(url).open(QStringLiteral("erp-appserver-main"));
}

// Checks the kind first, so an unknown one touches no database. A failure leaves as an exception
// that main prints.
int seed(const QString& url, const QString& kind)
{
    if (kind != QLatin1String("demo"))
        throw platform::Error(
            QStringLiteral("Semente desconhecida: %1 (só há \"demo\").").arg(kind));
    QString password = qEnvironmentVariable("ERP_SEED_PASSWORD");
    // An unset and an empty variable count the same: both lead to a generated password.
    const bool generated = password.isEmpty();
    if (generated)
        password = generatedPassword();
    QSqlDatabase db = openDatabase(url);
    appserver::seedDemo(db, {password});
    // Shown only when generated, as nobody knows it yet, and only after the seeding returned; a
    // password from the environment stays out of the output.
    if (generated)
        std::cout << "Senha dos operadores ADMIN e ESTOQUE: " << password.toStdString()
                  << std::endl;
    std::cout << "Dados de demonstração gravados." << std::endl;
    return 0;
}

// typed at a terminal the password is not shown; piped in, it is read as it comes
std::string readPasswordLine(const QString& operatorCode)
{
    const bool terminal = isatty(STDIN_FILENO) == 1;
    termios shown{};
    if (terminal) {
        // The prompt goes to the error stream, so redirected output holds results only.
        std::cerr << "Nova senha de " << operatorCode.toStdString() << ": " << std::flush;
        tcgetattr(STDIN_FILENO, &shown);
        termios hidden = shown;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &hidden);
    }
    std::string line;
    // Gives the text without its line break, and an empty string at the end of input.
    std::getline(std::cin, line);
    if (terminal) {
        // Puts the saved settings back; the line break that follows stands in for the Enter that
        // was not echoed.
        tcsetattr(STDIN_FILENO, TCSANOW, &shown);
        std::cerr << std::endl;
    }
    return line;
}

// Changes the password in one transaction with the possible creation of the first operator, so a
// failure in either leaves neither behind.
int setPassword(const QString& url, const QString& operatorCode)
{
    // Read before the database is opened, so no connection or write lock waits for the person
    // typing.
    const std::string line =
        readPasswordLine(appserver::OperatorAccounts::normalCode(operatorCode));
    QSqlDatabase db = openDatabase(url);
    appserver::migrateSchema(db);
    appserver::WriteTransaction transaction(db);
    // a fresh install has no operator: the first one named here gets every right
    const bool added = appserver::OperatorAccounts::addFirstOperator(db, operatorCode);
    appserver::OperatorAccounts::setPassword(db, operatorCode, QString::fromStdString(line),
                                             appserver::PasswordHash::defaultIterations);
    // The messages come after this, so they do not announce a change that was rolled back.
    transaction.commit();
    if (added)
        std::cout << "Operador "
                  << appserver::OperatorAccounts::normalCode(operatorCode).toStdString()
                  << " criado com acesso total." << std::endl;
    std::cout << "Senha alterada." << std::endl;
    return 0;
}

// The packaged service's file is read when present; one named with --config must exist.
appserver::ServerConfig readConfig(const QCommandLineParser& parser,
                                   const QCommandLineOption& config)
{
    const QString path = parser.value(config);
    if (!parser.isSet(config) && !QFileInfo::exists(path))
        return {};
    return appserver::ServerConfig::read(path);
}

// the command line wins over the configuration file, which wins over the built-in default
QString setting(const QCommandLineParser& parser, const QCommandLineOption& option,
                const QString& configured)
{
    // With neither given, parser.value returns the option's default, or an empty string for one
    // without a default, such as --tls-cert. An empty entry in the file counts as not given.
    return parser.isSet(option) || configured.isEmpty() ? parser.value(option) : configured;
}

// Runs the server until SIGINT or SIGTERM. The signals are blocked before the start, as a thread
// begun earlier could take one and end the process without the orderly stop.
int serve(const QString& url, const QString& listen, appserver::AppServerOptions options)
{
    const int colon = int(listen.lastIndexOf(QLatin1Char(':')));
    bool portOk = false;
    // A missing colon or an empty host, as in ":8400", leaves portOk false and is refused; port 0
    // passes.
    const int port = colon > 0 ? listen.mid(colon + 1).toInt(&portOk) : 0;
    if (!portOk || port < 0 || port > 65535)
        throw platform::Error(
            QStringLiteral("Endereço de escuta inválido: %1 (use HOST:PORTA).").arg(listen));

    // workers inherit the blocked signals, so only the wait below receives them
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    options.databaseUrl = url;
    options.host = listen.left(colon);
    options.port = port;
    appserver::AppServer server(options);
    server.start();
    // Asks the server for the port, since with port 0 the options do not hold the one in use.
    std::cout << "listening on " << options.host.toStdString() << ':' << server.port() << std::endl;
    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    return 0;
}

} // namespace

// Declares the options, then takes one of three paths: seeding, setting a password or serving.
// Seeding wins when --set-password is given too. A platform::Error becomes one line on the error
// stream and exit code 1.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("erp-appserver"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ERP_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Servidor de aplicação: Est59000.rdmRetProdAcab e Est00000.rdmEstoque sobre HTTP/JSON.\n"
        "A senha do PostgreSQL vem de PGPASSWORD ou do arquivo de senhas do libpq."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption config(
        QStringLiteral("config"),
        QStringLiteral("Arquivo de configuração com database= e listen= (lido quando existe); "
                       "--db e --listen valem mais que ele."),
        QStringLiteral("arquivo"), QStringLiteral(ERP_SERVER_CONFIG_FILE));
    const QCommandLineOption listen(
        QStringLiteral("listen"),
        QStringLiteral("Endereço de escuta HOST:PORTA (porta 0 = livre)."),
        QStringLiteral("host:porta"), QStringLiteral("127.0.0.1:8400"));
    const QCommandLineOption db(
        QStringLiteral("db"),
        QStringLiteral("Banco: sqlite:CAMINHO ou postgresql://usuario@host:porta/banco."),
        QStringLiteral("url"), QStringLiteral("sqlite:erp.sqlite"));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
                                        QStringLiteral("Grava os dados de demonstração e termina "
                                                       "(senha de ERP_SEED_PASSWORD ou gerada)."),
                                        QStringLiteral("demo"));
    const QCommandLineOption password(
        QStringLiteral("set-password"),
        QStringLiteral("Lê da entrada a nova senha do operador e termina; num banco sem "
                       "operadores, cria-o com acesso total."),
        QStringLiteral("operador"));
    const QCommandLineOption idempotencyDays(
        QStringLiteral("idempotency-days"),
        QStringLiteral("Dias em que a resposta de uma chamada com chave de idempotência fica "
                       "guardada."),
        QStringLiteral("dias"), QStringLiteral("7"));
    const QCommandLineOption tlsCert(
        QStringLiteral("tls-cert"),
        QStringLiteral("Certificado TLS (PEM): o servidor fala só HTTPS."),
        QStringLiteral("arquivo"));
    const QCommandLineOption tlsKey(QStringLiteral("tls-key"),
                                    QStringLiteral("Chave privada do certificado TLS (PEM)."),
                                    QStringLiteral("arquivo"));
    const QCommandLineOption insecure(
        QStringLiteral("insecure"),
        QStringLiteral("Permite escutar fora do loopback sem TLS (senhas e dados às claras)."));
    const QCommandLineOption perAddress(
        QStringLiteral("connections-per-address"),
        QStringLiteral("Conexões abertas de um mesmo endereço de cliente (padrão 64)."),
        QStringLiteral("n"), QStringLiteral("64"));
    const QCommandLineOption postingLines(
        QStringLiteral("max-posting-lines"),
        QStringLiteral("Itens de um lançamento; mais são recusados (padrão 1000)."),
        QStringLiteral("n"), QStringLiteral("1000"));
    parser.addOptions({config, listen, db, seedOption, password, idempotencyDays, tlsCert, tlsKey,
                       insecure, perAddress, postingLines});
    // Answers --help and --version and refuses unknown options, ending the process itself in those
    // cases.
    parser.process(app);

    try {
        const appserver::ServerConfig file = readConfig(parser, config);
        const QString url = setting(parser, db, file.databaseUrl);
        // Both one-off jobs return before the server's options are read, so a bad
        // --idempotency-days does not hinder them.
        if (parser.isSet(seedOption))
            return seed(url, parser.value(seedOption));
        if (parser.isSet(password))
            return setPassword(url, parser.value(password));
        appserver::AppServerOptions options;
        options.idempotencyRetentionDays =
            positiveNumber(parser.value(idempotencyDays), idempotencyDays);
        options.tlsCertificateFile = setting(parser, tlsCert, file.tlsCertificateFile);
        options.tlsKeyFile = setting(parser, tlsKey, file.tlsKeyFile);
        // Taken from the command line only, unlike the certificate and key above.
        options.insecure = parser.isSet(insecure);
        options.connectionsPerAddress = positiveNumber(parser.value(perAddress), perAddress);
        options.maxPostingLines = positiveNumber(parser.value(postingLines), postingLines);
        return serve(url, setting(parser, listen, file.listen), options);
    } catch (const platform::Error& error) {
        std::cerr << error.message().toStdString() << std::endl;
        return 1;
    }
}
