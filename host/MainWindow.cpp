/*
 * Builds the main window around a multiple-document area, with menus that open the module, close
 * the window or arrange the child windows. The constructor creates the status bar labels empty;
 * showSession fills them from the global session. The labels hold copied text, so showSession has
 * to run again after the session changes.
 */
#include "host/MainWindow.h"

#include "erpclient/Session.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>

namespace host {

// The area and labels are created with this window as parent, so Qt deletes them with it.
MainWindow::MainWindow(std::function<void()> openModule)
    : mdiArea_(new QMdiArea(this)), operator_(new QLabel(this)), branch_(new QLabel(this)),
      date_(new QLabel(this)), server_(new QLabel(this))
{
    setObjectName(QStringLiteral("MainWindow"));
    // the window system adds the application's name: "Estoque — Gestão Empresarial"
    setWindowTitle(QStringLiteral("Estoque"));
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea_);

    QMenu* stock = menuBar()->addMenu(QStringLiteral("&Estoque"));
    QAction* withdrawal = stock->addAction(QStringLiteral("Retirada para Produto Acabado"));
    withdrawal->setObjectName(QStringLiteral("actRetProdAcab"));
    // The lambda keeps its own copy of openModule, which outlives the constructor's parameter. An
    // empty function would throw when the menu entry is picked, so callers must pass a callable
    // one.
    connect(withdrawal, &QAction::triggered, this, [openModule] { openModule(); });
    stock->addSeparator();
    stock->addAction(QStringLiteral("Sair"), this, &QWidget::close);

    QMenu* windows = menuBar()->addMenu(QStringLiteral("&Janela"));
    windows->addAction(QStringLiteral("Cascata"), mdiArea_, &QMdiArea::cascadeSubWindows);
    windows->addAction(QStringLiteral("Lado a lado"), mdiArea_, &QMdiArea::tileSubWindows);

    // Permanent widgets are not covered by temporary status messages; they appear in the order of
    // this list.
    for (QLabel* label : {operator_, branch_, date_, server_})
        statusBar()->addPermanentWidget(label);
    // room for a screen at any font size: about 1024 by 720 at a 14-pixel line
    const int line = fontMetrics().height();
    resize(line * 73, line * 51);
}

void MainWindow::showSession(const QString& serverText)
{
    const erpclient::Session& session = erpclient::session();
    operator_->setText(QStringLiteral("Operador: %1").arg(session.Operador));
    branch_->setText(QStringLiteral("Filial: %1").arg(session.FiliProc));
    // The processing date is asked for by branch, here the session's own. The day comes first,
    // with leading zeros; an invalid date leaves nothing after the label.
    date_->setText(
        QStringLiteral("Data de processamento: %1")
            .arg(session.DataProc(session.FiliProc).date().toString(QStringLiteral("dd/MM/yyyy"))));
    server_->setText(QStringLiteral("Servidor: %1").arg(serverText));
}

} // namespace host
