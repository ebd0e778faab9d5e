#include "ModuleFixture.h"

#include <QSqlQuery>

namespace {

using platform::data::RecordSet;
using platform::data::RecordState;
using platform::ui::DialogResult::No;
using platform::ui::DialogResult::Yes;

const char* const mesa = "030010001";

// Counts of what the server stored, read on the shared database.
int countRows(const QString& sql)
{
    QSqlQuery query(QSqlDatabase::database(QStringLiteral("shared")));
    if (!query.exec(sql) || !query.next())
        throw std::runtime_error(sql.toStdString());
    return query.value(0).toInt();
}

class PostingTest : public ModuleTest {
protected:
    TfrmRetProdAcab& include(const QString& branch, const QString& product, const QString& quantity)
    {
        TfrmRetProdAcab& screen = openScreen();
        listEveryWithdrawalWhenTheFilterOpens();
        chooseBranch(screen, branch);
        app->click(*screen.sbtIncluir);
        app->typeInto(*screen.dbeProdAcab, product);
        app->typeInto(*screen.medCdTipoReti, "01");
        app->typeInto(*screen.dbQuantidade, quantity);
        app->focus(*screen.dbgItens);
        return screen;
    }
};

TEST_F(PostingTest, AMesaIsPostedInTheMainBranch)
{
    const int headers = countRows("SELECT COUNT(*) FROM RETIPRODACAB");
    const int lines = countRows("SELECT COUNT(*) FROM ITLANCTOEST");
    TfrmRetProdAcab& screen = include("0001", mesa, "1");
    app->click(*screen.sbtConfirmar);
    EXPECT_TRUE(backend.errors().isEmpty()) << backend.lastError().toStdString();
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM RETIPRODACAB"), headers + 1);
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM ITLANCTOEST"), lines + 9);
}

} // namespace
