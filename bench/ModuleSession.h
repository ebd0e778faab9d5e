#pragma once

// What the screen benchmarks share: the module loaded on a session of a real server, as the
// host loads it, and the filter dialog answered as the clerk leaves it.

#include "Cli_Est59100/TfrmFiltroProdAcab.h"
#include "Pkg_Est59000/Est59000.h"
#include "appserver/testing/TestServer.h"
#include "erpclient/Session.h"
#include "platform/ui/Application.h"
#include "platform/ui/HeadlessBackend.h"

#include <memory>

/// Loads the module in a session of ADMIN on `branch` (`bound`: the module is bound to it) and
/// gives the application the screens run in.
inline std::unique_ptr<platform::ui::Application>
startModuleSession(appserver::testing::TestServer& server, platform::ui::HeadlessBackend& backend,
                   const QString& branch, bool bound)
{
    ModuleLoad();
    erpclient::Session& s = erpclient::session();
    s.clear();
    s.loadFromServer(QStringLiteral("127.0.0.1"), server.port(), server.token());
    s.setDatabaseConnection(QStringLiteral("shared"));
    s.setDBPict(0, QStringLiteral("99.999.9999"));
    s.FiliProc = branch;
    s.ModuFili = bound;
    return std::make_unique<platform::ui::Application>(backend);
}

/// The filter dialog, when it opens, is confirmed as it stands: the list of the day.
inline void confirmFilterAsItOpens(platform::ui::HeadlessBackend& backend,
                                   platform::ui::Application& app)
{
    backend.expectModal(QStringLiteral("frmFiltroProdAcab"), [&app](platform::ui::Form& form) {
        auto& dialog = dynamic_cast<TfrmFiltroProdAcab&>(form);
        app.click(*dialog.sbtConfirma);
        return dialog.modalResult();
    });
}
