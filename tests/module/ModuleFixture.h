#pragma once

#include "Cli_Est59000/RetProdAcabUnit.h"
#include "Cli_Est59000/TfrmRetProdAcab.h"
#include "Cli_Est59100/FiltroProdAcabUnit.h"
#include "Cli_Est59100/TfrmFiltroProdAcab.h"
#include "Pkg_Est59000/Est59000.h"
#include "appserver/testing/TestServer.h"
#include "erpclient/SharedDatabase.h"
#include "platform/data/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogResult.h"
#include "platform/ui/HeadlessBackend.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

// One seeded application server for the suite; for each case the module is loaded afresh,
// with a new application and a new session of the operator.
class ModuleTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "module_test";
            static char* argv[] = {name, nullptr};
            static QCoreApplication qtApplication(argc, argv);
        }
        server = std::make_unique<appserver::testing::TestServer>();
        erpclient::SharedDatabase::openSqlite(server->databasePath(), QStringLiteral("shared"));
    }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        ModuleLoad();
        erpclient::Session& s = erpclient::session();
        s.clear();
        s.loadFromServer(QStringLiteral("127.0.0.1"), server->port(), server->token());
        s.setDatabaseConnection(QStringLiteral("shared"));
        s.setDBPict(0, QStringLiteral("99.999.9999"));
        s.FiliProc = QStringLiteral("0001");
        app = std::make_unique<platform::ui::Application>(backend);
    }

    void TearDown() override
    {
        EXPECT_EQ(backend.pendingExpectations(), 0);
        erpclient::setTransportFactory({});
        app.reset();
        ModuleUnload();
    }

    /// The host opens the module's screen.
    TfrmRetProdAcab& openScreen()
    {
        IniProc();
        TfrmRetProdAcab* screen = retProdAcabUnit().frmRetProdAcab;
        if (!screen)
            throw std::runtime_error("IniProc made no screen");
        return *screen;
    }

    /// The filter dialog that leaving a valid branch opens is closed unconfirmed.
    void cancelFilterWhenItOpens()
    {
        backend.expectModal(QStringLiteral("frmFiltroProdAcab"),
                            [](platform::ui::Form&) { return platform::ui::DialogResult::Cancel; });
    }

    /// The filter dialog that leaving a valid branch opens is confirmed with both dates
    /// blanked: every withdrawal of the branch is listed.
    void listEveryWithdrawalWhenTheFilterOpens()
    {
        backend.expectModal(QStringLiteral("frmFiltroProdAcab"), [this](platform::ui::Form& form) {
            auto& dialog = dynamic_cast<TfrmFiltroProdAcab&>(form);
            for (platform::ui::Control* date : {dialog.depLancIni, dialog.depLancFim}) {
                app->focus(*date);
                app->pressKey(platform::ui::Key::Backspace);
            }
            app->click(*dialog.sbtConfirma);
            return dialog.modalResult();
        });
    }

    /// Types a branch code over the one shown and leaves the branch panel.
    void chooseBranch(TfrmRetProdAcab& screen, const QString& code)
    {
        app->focus(*screen.medCdFilial);
        app->pressKey(platform::ui::Key::Backspace);
        app->typeText(code);
        app->focus(*screen.dbgPadrao);
    }

    static QString focusedName(const platform::ui::Application& application)
    {
        const platform::ui::Control* focused = application.focusedControl();
        return focused ? focused->name() : QStringLiteral("(none)");
    }

    static inline std::unique_ptr<appserver::testing::TestServer> server;
    platform::ui::HeadlessBackend backend;
    std::unique_ptr<platform::ui::Application> app;
};
