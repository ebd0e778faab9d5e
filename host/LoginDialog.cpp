/*
 * Collects operator, password and branch and attempts the login from inside accept(), so the
 * dialog closes as accepted only once SessionSetup::login() has returned without throwing.
 */
#include "host/LoginDialog.h"

#include "host/DialogButtons.h"
#include "host/SessionSetup.h"
#include "platform/data/Abort.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace host {

LoginDialog::LoginDialog(const QString& host, int port, const QString& branch, QWidget* parent)
    : QDialog(parent), host_(host), port_(port), operator_(new QLineEdit(this)),
      password_(new QLineEdit(this)), branch_(new QLineEdit(branch, this)), error_(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Entrar"));
    password_->setEchoMode(QLineEdit::Password);
    // The limit also applies to the text already in the field: a branch of "00123" handed to the
    // constructor would be cut to "0012".
    branch_->setMaxLength(4);
    error_->setStyleSheet(QStringLiteral("color: #b00000"));
    error_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Operador"), operator_);
    form->addRow(QStringLiteral("Senha"), password_);
    form->addRow(QStringLiteral("Filial"), branch_);
    layout->addWidget(new QLabel(QStringLiteral("Servidor %1:%2").arg(host).arg(port), this));
    layout->addLayout(form);
    layout->addWidget(error_);
    addAcceptCancel(*this, *layout, QStringLiteral("Entrar"));
}

// accept() reads read-only fields like any others, so the new login uses this operator and the
// branch already in its field.
void LoginDialog::keepOperator(const QString& operatorCode)
{
    operator_->setText(operatorCode);
    operator_->setReadOnly(true);
    branch_->setReadOnly(true);
    password_->setFocus();
}

void LoginDialog::accept()
{
    try {
        SessionSetup::login(host_, port_, operator_->text().trimmed(), password_->text(),
                            branch_->text().trimmed());
    } catch (const platform::Error& error) {
        // Returning before QDialog::accept() keeps the dialog open; operator and branch stay
        // filled in, and only the password has to be typed again.
        error_->setText(error.message());
        password_->clear();
        password_->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace host
