#pragma once

#include <QString>
#include <QTemporaryDir>

namespace appserver::testing {

/// A fresh key and a self-signed certificate for 127.0.0.1 (and localhost), as PEM files in a
/// temporary folder removed at destruction.
class SelfSignedCertificate {
public:
    SelfSignedCertificate();

    QString certificateFile() const { return folder_.filePath(QStringLiteral("cert.pem")); }
    QString keyFile() const { return folder_.filePath(QStringLiteral("key.pem")); }

private:
    QTemporaryDir folder_;
};

} // namespace appserver::testing
