/*
 * Works the withdrawal entry screen and its report dialog as a clerk would, lets the preview write
 * a PDF into a temporary folder, and compares the text with what SQL reads from the stored rows.
 * SetUp installs the preview once the module fixture is up, and TearDown uninstalls it before the
 * fixture goes down. printFrom0001 does the typing and clicking, while storedOn supplies the
 * expected numbers, components and totals, so the tests need not repeat them.
 */
#include "Cli_Est59200/TfrmRelRetProdAcab.h"
#include "ModuleFixture.h"
#include "PdfText.h"
#include "platform/data/FieldText.h"
#include "reports/ReportPreview.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

namespace Key = platform::ui::Key;

// One withdrawal as the database holds it. When no row is found, number and components stay empty
// and total stays 0.
struct Withdrawal {
    QString number;
    QDate date;
    QStringList components;
    double total = 0;
};

/// A clerk prints the list of withdrawals from the entry screen; the report comes out as a
/// PDF file, read back as text.
class SeedReportTest : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        // The dates typed into the dialog and the days looked up afterwards both count from this
        // one date, so they cannot drift apart.
        today = erpclient::session().DataProc(QStringLiteral("0001")).date();
        reports::installReportPreview(ERP_DEFINITIONS_DIR, reports::pdfIntoFolder(output.path()));
    }

    void TearDown() override
    {
        reports::uninstallReportPreview();
        ModuleTest::TearDown();
    }

    void enter(platform::ui::Edit& input, const QString& text)
    {
        // Keys go to the focused input, so focus comes first. The old text is removed one key at a
        // time, which needs an input whose text() does become empty.
        app->focus(input);
        while (!input.text().isEmpty())
            app->pressKey(Key::Backspace);
        app->typeText(text);
    }

    /// Prints every finished product of branch 0001 from D − 7 to D; `choose` may change the
    /// entries first. Gives the text of the PDF made ("" when none was).
    QString printFrom0001(const std::function<void(TfrmRelRetProdAcab&)>& choose = {})
    {
        listEveryWithdrawalWhenTheFilterOpens();
        TfrmRetProdAcab& screen = openScreen();
        chooseBranch(screen, QStringLiteral("0001"));
        // The handler must be registered before sbtImprimir is clicked, because the dialog is
        // handled within that click. It captures locals by reference, which is fine as long as it
        // runs before this method returns.
        backend.expectModal(QStringLiteral("frmRelRetProdAcab"), [&](platform::ui::Form& form) {
            // A cast to a reference throws std::bad_cast if another form opens under this name.
            auto& dialog = dynamic_cast<TfrmRelRetProdAcab&>(form);
            reportNamesShown = dialog.cbbReportNames->items();
            enter(*dialog.medProdIni, QStringLiteral("030010001"));
            enter(*dialog.medProdFin, QStringLiteral("030010008"));
            enter(*dialog.depDtRetIni, today.addDays(-7).toString("ddMMyyyy"));
            enter(*dialog.depDtRetFin, today.toString("ddMMyyyy"));
            // Runs after the standard entries and before the preview click, so a test can override
            // any of them.
            if (choose)
                choose(dialog);
            app->click(*dialog.sbtPreview);
            return dialog.modalResult();
        });
        app->click(*screen.sbtImprimir);
        // Any number of files other than one gives an empty text. The missing-definition test
        // expects that; the other tests assert against it before looking at the content.
        const QStringList pdfs = QDir(output.path()).entryList({"*.pdf"});
        if (pdfs.size() != 1)
            return {};
        EXPECT_EQ(backend.infos(),
                  QStringList{"Relatório gravado em " +
                              QDir::toNativeSeparators(QDir(output.path()).filePath(pdfs[0]))});
        return pdfText(QDir(output.path()).filePath(pdfs[0]));
    }

    /// What the server stored for a withdrawal of 0001 on a day.
    static Withdrawal storedOn(const QDate& date)
    {
        QSqlQuery query(erpclient::session().database());
        // Gives one row per item of the withdrawal's stock entry, in item order. The loop below
        // merges all rows into one Withdrawal, so it relies on branch 0001 having at most one
        // withdrawal on the given day.
        query.prepare("SELECT R.NRCTRLMOVEST, C.NMPRODUTO, I.VRTOTLANCTO FROM RETIPRODACAB R"
                      " JOIN ITLANCTOEST I ON I.CDFILIAL = R.CDFILIALSAID"
                      " AND I.NRLANCESTQ = R.NRLANESTSAID"
                      " JOIN PRODUTO C ON C.CDPRODUTO = I.CDPRODUTO"
                      " WHERE R.CDFILIAL = '0001' AND R.DTMOVIESTQ = ? ORDER BY I.NRSEQUITEM");
        query.addBindValue(date);
        query.exec();
        Withdrawal w{{}, date};
        while (query.next()) {
            w.number = query.value(0).toString();
            w.components.append(query.value(1).toString());
            w.total += query.value(2).toDouble();
        }
        return w;
    }

    static QString money(double value) { return platform::data::brazilianNumber(value, 2, true); }

    QDate today;
    QTemporaryDir output;
    QStringList reportNamesShown;
};

TEST_F(SeedReportTest, ListsTheWithdrawalsOfTheBranchInTheRangeWithTheirItemsAndTotals)
{
    const QString text = printFrom0001();
    ASSERT_FALSE(text.isEmpty()) << "no report was written";
    EXPECT_EQ(reportNamesShown, QStringList{"Retirada para Produto Acabado"});
    double total = 0;
    // These are the two days within D − 7 to D on which branch 0001 has a withdrawal.
    for (int offset : {-6, -3}) {
        const Withdrawal w = storedOn(today.addDays(offset));
        SCOPED_TRACE(w.date.toString().toStdString());
        // Without this check an empty result would skip the component loop and compare nothing
        // there.
        ASSERT_FALSE(w.components.isEmpty());
        EXPECT_TRUE(text.contains(
            QStringLiteral("Retirada %1 Data %2").arg(w.number, w.date.toString("dd/MM/yyyy"))));
        for (const QString& component : w.components)
            EXPECT_TRUE(text.contains(component)) << component.toStdString();
        EXPECT_TRUE(text.contains(
            QStringLiteral("Total da retirada %1: %2").arg(w.number, money(w.total))));
        total += w.total;
    }
    EXPECT_FALSE(text.contains(today.addDays(-10).toString("dd/MM/yyyy"))) << "out of the range";
    // The word before the date ties the search to a withdrawal's heading, so the same date printed
    // elsewhere would not count.
    for (int offset : {-5, -2})
        EXPECT_FALSE(text.contains("Data " + today.addDays(offset).toString("dd/MM/yyyy")))
            << "a withdrawal of 0002";
    EXPECT_FALSE(text.contains("Banqueta de madeira")) << "made only in 0002";
    EXPECT_TRUE(text.contains("Retiradas: 2"));
    EXPECT_TRUE(text.contains("Valor total: " + money(total)));
    EXPECT_TRUE(text.contains("Filial: 0001 Matriz São Paulo"));
}

TEST_F(SeedReportTest, ATypeNoWithdrawalHasGivesAnEmptyReport)
{
    // The choice is registered before the click that asks for it. Entry 1 leads to type '02', as
    // the parameter line checked below shows.
    const QString text = printFrom0001([this](TfrmRelRetProdAcab& dialog) {
        app->click(*dialog.rdbListaReti);
        backend.expectMultiSelect({1});
        app->click(*dialog.btnPesqTipoReti);
    });
    ASSERT_FALSE(text.isEmpty()) << "no report was written";
    EXPECT_TRUE(text.contains("Tipos de retirada: '02'"));
    EXPECT_TRUE(text.contains("Retiradas: 0"));
    EXPECT_FALSE(text.contains("Total da retirada"));
}

TEST_F(SeedReportTest, AMissingDefinitionNamesTheCodeAndTheFolder)
{
    QTemporaryDir empty;
    // Installs again over the preview from SetUp, now with a folder that holds no definitions. The
    // output folder stays the same, so printFrom0001 looks for a PDF in the right place.
    reports::installReportPreview(empty.path(), reports::pdfIntoFolder(output.path()));
    EXPECT_EQ(printFrom0001(), "");
    EXPECT_EQ(backend.lastError(),
              QStringLiteral("O arquivo contendo a definição do relatório de código 'EST592' não "
                             "foi encontrado no diretório '%1'.")
                  .arg(QDir::toNativeSeparators(empty.path())));
}

} // namespace
