// Posts withdrawals one transaction each, as the server does, and holds the last one open
// before its commit so the crash test can kill the process in the middle of a posting.
#include "PostingFixture.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <appserver/DatabaseUrl.h>
#include <appserver/PostingService.h>
#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    using namespace appserver;
    QSqlDatabase db =
        DatabaseUrl::parse(QString::fromLocal8Bit(argv[1])).open(QStringLiteral("crash"));
    const int count = QByteArray(argv[2]).toInt();
    tests::WithdrawalDraft draft;
    for (int i = 1; i <= count; ++i) {
        const QVariantList args = tests::newWithdrawalArgs(db, draft);
        const bool sqlite = db.driverName() == QLatin1String("QSQLITE");
        sqlite ? void(QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE")))
               : void(db.transaction());
        QMap<int, QVariant> changedArgs;
        PostingService(db, QStringLiteral("ADMIN")).run(args, changedArgs);
        if (i == count) {
            std::printf("holding\n");
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::hours(1));
        }
        sqlite ? void(QSqlQuery(db).exec(QStringLiteral("COMMIT"))) : void(db.commit());
        std::printf("posted %d\n", i);
        std::fflush(stdout);
    }
    return 0;
}
