#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace host {

/// Operator, password and branch of a session on a shared application server. Accepting
/// logs in; a refusal is shown in the dialog, which stays open for another try.
class LoginDialog : public QDialog {
public:
    LoginDialog(const QString& host, int port, const QString& branch, QWidget* parent = nullptr);

    /// Logging in again for a session that expired: the operator and the branch stay the
    /// session's, so that pending work goes on under the operator who made it.
    void keepOperator(const QString& operatorCode);

    void accept() override;

private:
    QString host_;
    int port_;
    QLineEdit* operator_;
    QLineEdit* password_;
    QLineEdit* branch_;
    QLabel* error_;
};

} // namespace host
