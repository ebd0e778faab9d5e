#pragma once

#include "platform/ui/Application.h"
#include "platform/ui/HeadlessBackend.h"

#include <QStringList>
#include <gtest/gtest.h>

// An application over a headless backend, with a log of the handlers that ran.
class UiFixture : public ::testing::Test {
protected:
    platform::ui::HeadlessBackend backend;
    platform::ui::Application app{backend};
    QStringList handlers;

    // Records "<name>.enter" / "<name>.exit" when the control's focus handlers run.
    void trace(platform::ui::Control& control)
    {
        control.onEnter = [this, &control] { handlers << control.name() + ".enter"; };
        control.onExit = [this, &control] { handlers << control.name() + ".exit"; };
    }

    void TearDown() override
    {
        EXPECT_EQ(backend.pendingExpectations(), 0) << "dialogs the code never opened";
    }
};

inline std::ostream& operator<<(std::ostream& os, const QString& text)
{
    return os << text.toStdString();
}
inline std::ostream& operator<<(std::ostream& os, const QStringList& list)
{
    return os << list.join(QStringLiteral(", ")).toStdString();
}
