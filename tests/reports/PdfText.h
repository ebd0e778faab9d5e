#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

/// The text of a PDF file (or of one page of it) as `pdftotext -layout` reads it, each run of
/// blanks made one blank (the columns' spacing depends on the fonts).
inline QString pdfText(const QString& path, int page = 0)
{
    QStringList args{QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    args << path << QStringLiteral("-");
    QProcess process;
    process.start(QStringLiteral("pdftotext"), args);
    process.waitForFinished(30000);
    QString text = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    return text.replace(blanks, QStringLiteral(" "));
}
