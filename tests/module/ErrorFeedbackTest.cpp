/*
 * Checks how the entry screen presents the errors of a blocking server answer: which items are
 * flagged, which commands the popup offers and what the viewer dialog lists. A test loads items
 * and error records and enables viewing; a click or Ctrl+E then opens the popup, and the command
 * picked there brings up the viewer as a modal form. Popup and modal expectations have to be
 * registered before that click, because both run inside it and the modal callback itself closes
 * the form. The viewer's mode, product and form pointer live in the unit returned by
 * visualErrosUnit(), which outlasts each dialog.
 */
#include "Cli_Est59300/TfrmVisualErros.h"
#include "Cli_Est59300/VisualErrosUnit.h"
#include "ModuleFixture.h"

namespace {

using platform::data::DataPacket;
using platform::data::FieldDef;
using platform::data::FieldType;
using platform::ui::BackendCall;
using platform::ui::Form;

// Stands for a column without a value in the error rows, which is not the same as an empty string.
const QVariant null;

FieldDef text(const char* name)
{
    FieldDef def;
    def.name = QString::fromLatin1(name);
    def.type = FieldType::String;
    def.size = 80;
    return def;
}

// loadItems puts the etiqueta in the first row, which makes it the current item in the tests that
// depend on one.
const QString etiqueta = QStringLiteral("01.001.0001");
const QString parafuso = QStringLiteral("01.001.0002");

// LIB00200_3 has two wordings: this one in the withdrawal's list, and prodIrreg in the list of a
// single item.
const QString operBloq = QStringLiteral("A confirmação da operação fará com que a posição de "
                                        "estoque deste produto se torne irregular.");
const QString prodInativo = QStringLiteral("O produto encontra-se inativo para a filial.");
const QString prodNEst = QStringLiteral("Produto não controla estoque.");
const QString prodAcabIna = QStringLiteral("Produto acabado encontra-se inativo para a filial.");
const QString prodAcabEst = QStringLiteral("Produto acabado não controla estoque.");
const QString prodIrreg =
    QStringLiteral("A atualização do produto fará com que o estoque fique irregular.");
const QString inventPendente =
    QStringLiteral("Operação bloqueada! Inventário pendente para a filial.");

class ErrorFeedbackTest : public ModuleTest {
protected:
    /// The screen as a blocking answer leaves it: the withdrawal's two items in the grid, the
    /// server's error records loaded, the view-errors commands enabled.
    TfrmRetProdAcab& screenAfterAnswer(const QList<QVariantList>& errors)
    {
        TfrmRetProdAcab& screen = openScreen();
        loadItems(screen);
        loadErrors(screen, errors);
        // Kept apart from the loading, so that a test can load errors and leave the button
        // disabled.
        screen.enableErrorViewing();
        return screen;
    }

    // The packet brings only code and name; STATUS is not among its fields, yet statusOfEveryItem
    // finds it in the same set.
    static void loadItems(TfrmRetProdAcab& screen)
    {
        DataPacket items;
        items.fields = {text("CDARVPROD"), text("NMPRODUTO")};
        items.rows = {{etiqueta, "Etiqueta"}, {parafuso, "Parafuso"}};
        screen.cdsItemRetAcab.setData(items);
    }

    // An empty list still gives a packet with its three columns, which is how an answer without
    // errors looks.
    static void loadErrors(TfrmRetProdAcab& screen, const QList<QVariantList>& rows)
    {
        DataPacket errors;
        errors.fields = {text("CDERRO"), text("CDOBJETO"), text("CDOBJETO2")};
        errors.rows = rows;
        screen.cdsErros.setData(errors);
    }

    // Reads by row and field index instead of stepping through the set, so checking the flags
    // needs no change of the current item.
    static QList<bool> statusOfEveryItem(TfrmRetProdAcab& screen)
    {
        platform::data::RecordSet& items = screen.cdsItemRetAcab;
        const int status = items.fieldByName("STATUS").index();
        QList<bool> flags;
        for (int row = 0; row < items.recordCount(); ++row)
            flags.append(items.valueAt(row, status).toBool());
        return flags;
    }

    /// The clerk opens the view-errors popup and picks one of its commands; the viewer that
    /// comes up is read and closed with its close box.
    QStringList viewErrors(TfrmRetProdAcab& screen, const QString& command)
    {
        QStringList lines;
        // The callback fills lines by reference while the click is still running, so the list is
        // complete once click returns.
        backend.expectPopup(command);
        backend.expectModal("frmVisualErros", [this, &lines](Form& form) {
            lines = dynamic_cast<TfrmVisualErros&>(form).lsbErros->items();
            app->closeForm(form);
            return platform::ui::DialogResult::Cancel;
        });
        app->click(*screen.sbtVisualizaErros);
        return lines;
    }

    // Counts from the last time the backend's log was cleared.
    int popupsOpened() const
    {
        return int(
            std::count_if(backend.log().begin(), backend.log().end(),
                          [](const BackendCall& c) { return c.kind == BackendCall::Kind::Popup; }));
    }
};

TEST_F(ErrorFeedbackTest, StatusFollowsTheErrorRecordsWhateverTheirState)
{
    TfrmRetProdAcab& screen = openScreen();
    loadItems(screen);
    EXPECT_EQ(statusOfEveryItem(screen), (QList<bool>{false, false})) << "no answer yet";

    // The first record names a product that is not in the grid and flags nothing. The second has
    // its error code in lower case and still flags the parafuso, which gives false, true.
    loadErrors(screen, {{"EST59000_5", "01.001.0009", "01.001.0009  Prego"},
                        {"est59000_1", "01.001.0002", "01.001.0002  Parafuso"}});
    EXPECT_EQ(statusOfEveryItem(screen), (QList<bool>{false, true}));
    // RetornouErro may leave another error record current; the flags must not depend on which one
    // that is.
    screen.RetornouErro();
    EXPECT_EQ(statusOfEveryItem(screen), (QList<bool>{false, true})) << "after the locates";

    // An answer without records takes the flag away again, with the items left loaded.
    loadErrors(screen, {});
    EXPECT_EQ(statusOfEveryItem(screen), (QList<bool>{false, false}));
    // Flags that come and go must not count as edits of the items.
    EXPECT_EQ(screen.cdsItemRetAcab.changeCount(), 0);
}

// Errors are loaded here, so the disabled button is the only thing that holds the popup back.
TEST_F(ErrorFeedbackTest, WhileTheButtonIsDisabledCtrlEOpensNothing)
{
    TfrmRetProdAcab& screen = openScreen();
    loadItems(screen);
    loadErrors(screen, {{"EST59000_1", etiqueta, null}});
    ASSERT_FALSE(screen.sbtVisualizaErros->enabled());

    app->pressKey('E', platform::ui::ShiftState::withCtrl());
    app->chooseMenu(*screen.mnuVisualizaErros);
    // Calling the handler directly goes past whatever the key or the menu checks first, so the
    // handler has to respect the disabled button itself.
    app->dispatch([&] { screen.mnuVisualizaErrosClick(); });
    EXPECT_EQ(popupsOpened(), 0);
}

// The two booleans are the expected enabled states: withdrawal for mnuErrosLanc, item for
// mnuErrosItem.
struct PopupCase {
    const char* name;
    QList<QVariantList> errors;
    bool withdrawal;
    bool item;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in place of its raw
// bytes.
void PrintTo(const PopupCase& c, std::ostream* os)
{
    *os << c.name;
}

class PopupTest : public ErrorFeedbackTest, public testing::WithParamInterface<PopupCase> {};

TEST_P(PopupTest, OffersWhatTheAnswerHoldsJustBelowTheButton)
{
    const PopupCase& c = GetParam();
    TfrmRetProdAcab& screen = screenAfterAnswer(c.errors);
    // where a renderer laid the toolbar out
    screen.panMenu->setBounds(QRect(0, 0, 640, 25));
    screen.sbtVisualizaErros->setBounds(QRect(210, 2, 21, 21));

    // An empty command means that the popup opens and nothing is picked, so no viewer follows and
    // no modal expectation is needed.
    backend.expectPopup(QString());
    app->pressKey('E', platform::ui::ShiftState::withCtrl());
    ASSERT_EQ(popupsOpened(), 1);
    EXPECT_EQ(screen.mnuErrosLanc->enabled(), c.withdrawal);
    EXPECT_EQ(screen.mnuErrosItem->enabled(), c.item);
    // ptMenuErros keeps the button's top left corner, while the popup appears below it: top 2 plus
    // height 21 gives 23, with the left edge staying at 210. The panel sits at 0,0 and adds no
    // offset.
    EXPECT_EQ(screen.values.ptMenuErros, QPoint(210, 2));
    EXPECT_EQ(backend.log().last().point, QPoint(210, 23));
}

// The item command depends on the current item, the etiqueta, and the withdrawal command on the
// LIB00200 codes. EST59000_3 and EST59000_4 alone enable neither. In the last case the item is
// named only by "01.001.0001  Etiq", the beginning of its code and name, and that is enough.
INSTANTIATE_TEST_SUITE_P(
    Answers, PopupTest,
    testing::Values(
        PopupCase{"NoRecords", {}, false, false},
        PopupCase{
            "IrregularStockOfAnotherProduct", {{"lib00200_3", "01.001.0009", null}}, true, false},
        PopupCase{"OnlyFinishedProductCodes",
                  {{"EST59000_3", "0001", null}, {"EST59000_4", "0001", null}},
                  false,
                  false},
        PopupCase{"CurrentItemWithoutStock", {{"EST59000_2", etiqueta, null}}, false, true},
        PopupCase{"InventoryPendingAndTheItemNamedCutShort",
                  {{"LIB00200_4", "0001", null}, {"EST59000_1", null, "01.001.0001  Etiq"}},
                  true,
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected lines are compared as a whole, so their order and any repetition matter.
struct ViewCase {
    const char* name;
    QList<QVariantList> errors;
    QStringList lines;
};

void PrintTo(const ViewCase& c, std::ostream* os)
{
    *os << c.name;
}

class WithdrawalViewTest : public ErrorFeedbackTest,
                           public testing::WithParamInterface<ViewCase> {};

TEST_P(WithdrawalViewTest, ListsTheErrorsOfTheWithdrawal)
{
    TfrmRetProdAcab& screen = screenAfterAnswer(GetParam().errors);
    EXPECT_EQ(viewErrors(screen, "mnuErrosLanc"), GetParam().lines);
}

// In the first case EST59000_4 gives its line, LIB00200_4 gives the inventory line and ends the
// list, and the EST59000_3 behind it adds nothing. Two LIB00200_3 records for different products
// still give one line, and EST59000_1 and EST59000_5 are left out because they belong to items.
INSTANTIATE_TEST_SUITE_P(
    Answers, WithdrawalViewTest,
    testing::Values(ViewCase{"InventoryStopsTheList",
                             {{"EST59000_4", "0001", null},
                              {"LIB00200_4", "0001", null},
                              {"EST59000_3", "0001", null}},
                             {prodAcabEst, inventPendente}},
                    ViewCase{"IrregularStockOnce",
                             {{"LIB00200_3", etiqueta, null}, {"LIB00200_3", parafuso, null}},
                             {operBloq}},
                    ViewCase{"FinishedProductInactiveInLowerCase",
                             {{"LIB00200_3", etiqueta, null}, {"est59000_3", "0001", null}},
                             {operBloq, prodAcabIna}},
                    ViewCase{"ItemErrorsAreNotTheWithdrawals",
                             {{"LIB00200_3", etiqueta, null},
                              {"EST59000_1", etiqueta, null},
                              {"EST59000_5", parafuso, null}},
                             {operBloq}}),
    [](const auto& info) { return std::string(info.param.name); });

class ItemViewTest : public ErrorFeedbackTest, public testing::WithParamInterface<ViewCase> {};

// The etiqueta is the current item, flagged in every case, so "Erros no Item" is offered.
TEST_P(ItemViewTest, ListsTheErrorsOfTheCurrentItem)
{
    TfrmRetProdAcab& screen = screenAfterAnswer(GetParam().errors);
    // The viewer lists errors for the current item, so the expected lines would mean nothing if
    // another one were current.
    ASSERT_EQ(screen.cdsItemRetAcab.fieldByName("CDARVPROD").asString(), etiqueta);
    EXPECT_EQ(viewErrors(screen, "mnuErrosItem"), GetParam().lines);
    // Both values are still readable after the viewer has closed, which lets the test see what the
    // command passed on.
    EXPECT_EQ(visualErrosUnit().stTipoErro, "I");
    EXPECT_EQ(visualErrosUnit().stCdProduto, etiqueta);
}

// Lines follow the order of the records, and repeated LIB00200_3 records give one line. EST59000_5
// flags the item, so the command is offered, yet it has no line of its own: a case with nothing
// else for the etiqueta opens an empty list.
INSTANTIATE_TEST_SUITE_P(
    Answers, ItemViewTest,
    testing::Values(ViewCase{"InactiveAndWithoutStockInRecordOrder",
                             {{"EST59000_2", etiqueta, null}, {"EST59000_1", etiqueta, null}},
                             {prodNEst, prodInativo}},
                    ViewCase{"AnotherItemsErrorAddsNothing",
                             {{"EST59000_1", parafuso, null}, {"EST59000_5", etiqueta, null}},
                             {}},
                    ViewCase{"AnotherProductsIrregularStockAddsNothing",
                             {{"LIB00200_3", parafuso, null}, {"EST59000_5", etiqueta, null}},
                             {}},
                    ViewCase{"OwnIrregularStockOnce",
                             {{"LIB00200_3", etiqueta, null},
                              {"LIB00200_3", etiqueta, null},
                              {"EST59000_1", etiqueta, null}},
                             {prodIrreg, prodInativo}},
                    ViewCase{
                        "NotRelatedToTheTypeIsNeverListed", {{"EST59000_5", etiqueta, null}}, {}},
                    ViewCase{"CodesInLowerCaseAsTheyFlagTheItem",
                             {{"est59000_1", "01.001.0001", null}},
                             {prodInativo}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ErrorFeedbackTest, ReactivatingTheViewerRebuildsTheSameList)
{
    TfrmRetProdAcab& screen =
        screenAfterAnswer({{"LIB00200_3", etiqueta, null}, {"EST59000_4", "0001", null}});
    QStringList again;
    backend.expectPopup("mnuErrosLanc");
    backend.expectModal("frmVisualErros", [&](Form& form) {
        // Going to the entry screen and back activates the viewer a second time while it is open.
        // If its list were added to instead of rebuilt, the two expected lines would appear twice.
        app->activate(screen);
        app->activate(form);
        again = dynamic_cast<TfrmVisualErros&>(form).lsbErros->items();
        app->closeForm(form);
        return platform::ui::DialogResult::Cancel;
    });
    app->click(*screen.sbtVisualizaErros);
    EXPECT_EQ(again, (QStringList{operBloq, prodAcabEst}));
}

TEST_F(ErrorFeedbackTest, EachOpeningMakesAFreshDialogTheLastOneGone)
{
    TfrmRetProdAcab& screen = screenAfterAnswer({{"EST59000_1", etiqueta, null}});
    // The second round is the one that would show a form or a value left over from the first.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        int formsWhileOpen = 0;
        backend.expectPopup("mnuErrosItem");
        backend.expectModal("frmVisualErros", [&](Form& form) {
            formsWhileOpen = int(app->forms().size());
            // The flag and the pointer describe the open viewer and have to agree with it: set
            // while it is up, false and null once it has closed, so that no pointer to a destroyed
            // form remains.
            EXPECT_TRUE(visualErrosUnit().boIdCriado);
            EXPECT_EQ(visualErrosUnit().frmVisualErros, &form);
            app->closeForm(form);
            return platform::ui::DialogResult::Cancel;
        });
        app->click(*screen.sbtVisualizaErros);
        EXPECT_EQ(formsWhileOpen, 2) << "the entry screen and one viewer";
        EXPECT_EQ(app->forms().size(), 1);
        EXPECT_FALSE(visualErrosUnit().boIdCriado);
        EXPECT_EQ(visualErrosUnit().frmVisualErros, nullptr);
    }
}

TEST_F(ErrorFeedbackTest, TheViewerLooksAsADialogAndKeepsTheCursorNormalWhileOpen)
{
    TfrmRetProdAcab& screen = screenAfterAnswer({{"LIB00200_4", "0001", null}});
    backend.expectPopup("mnuErrosLanc");
    backend.expectModal("frmVisualErros", [&](Form& form) {
        auto& viewer = dynamic_cast<TfrmVisualErros&>(form);
        EXPECT_EQ(viewer.caption(), "Visualização dos Erros");
        EXPECT_EQ(viewer.borderStyle, platform::ui::BorderStyle::Dialog);
        EXPECT_EQ(viewer.bounds().size(), QSize(466, 134));
        EXPECT_EQ(viewer.lsbErros->parent(), viewer.Panel1);
        EXPECT_EQ(viewer.lsbErros->items(), QStringList{inventPendente});
        // The cursor is already back to normal while the dialog waits for the user, not only after
        // it closes.
        EXPECT_EQ(backend.cursor(), platform::ui::Cursor::Normal);
        app->closeForm(form);
        return platform::ui::DialogResult::Cancel;
    });
    // Drops the calls made while the screen was opened, leaving only the cursor changes of this
    // click.
    backend.clearLog();
    app->click(*screen.sbtVisualizaErros);
    QStringList cursors;
    for (const BackendCall& call : backend.log())
        if (call.kind == BackendCall::Kind::Cursor)
            cursors.append(call.text);
    EXPECT_EQ(cursors, (QStringList{"wait", "normal"}));
}

TEST_F(ErrorFeedbackTest, WithoutTheEntryScreenTheViewerShowsAnEmptyList)
{
    // The starting value proves that the callback ran; an initially empty list would pass even if
    // no viewer had come up.
    QStringList lines = {"not read"};
    backend.expectModal("frmVisualErros", [&](Form& form) {
        lines = dynamic_cast<TfrmVisualErros&>(form).lsbErros->items();
        app->closeForm(form);
        return platform::ui::DialogResult::Cancel;
    });
    // No entry screen is open, so there are no error records to read; the viewer must come up
    // empty without reporting an error.
    EXPECT_TRUE(app->dispatch([] { CriaVisualizaErros("L", QString()); }));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(backend.errors().isEmpty());
}

TEST_F(ErrorFeedbackTest, UnloadingTheModuleClearsTheViewersValues)
{
    // The values are set by hand, with no viewer created, so only ModuleUnload can have reset
    // them.
    VisualErrosUnit& unit = visualErrosUnit();
    unit.boIdCriado = true;
    unit.stTipoErro = "I";
    unit.stCdProduto = etiqueta;
    ModuleUnload();
    EXPECT_FALSE(unit.boIdCriado);
    EXPECT_TRUE(unit.stTipoErro.isEmpty());
    EXPECT_TRUE(unit.stCdProduto.isEmpty());
    EXPECT_EQ(unit.frmVisualErros, nullptr);
}

} // namespace
