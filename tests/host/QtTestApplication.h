#pragma once

#include <QApplication>
#include <QString>
#include <ostream>

// The one QApplication of a test executable, made on first use.
inline QApplication& qtTestApplication()
{
    static int argc = 1;
    static char name[] = "host-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

inline std::ostream& operator<<(std::ostream& os, const QString& text)
{
    return os << text.toStdString();
}
