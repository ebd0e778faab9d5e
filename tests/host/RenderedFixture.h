#pragma once

#include "QtTestApplication.h"
#include "SampleForm.h"
#include "host/FormView.h"
#include "host/QtBackend.h"
#include "host/Renderer.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// The sample screen shown through the Qt renderer, its window active.
class RenderedFixture : public ::testing::Test {
protected:
    QApplication& qt = qtTestApplication();
    host::QtBackend backend;
    platform::ui::Application app{backend};
    host::Renderer renderer{app};
    SampleForm* form = nullptr;

    void SetUp() override
    {
        backend.setRenderer(&renderer);
        form = &app.createForm<SampleForm>();
        renderer.dispatch([this] { app.show(*form); });
        QWidget* window = renderer.windowOf(*form);
        ASSERT_NE(window, nullptr);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    QWidget* widget(const platform::ui::Control* control) const
    {
        return renderer.widgetOf(*control);
    }

    void focus(platform::ui::Control* control)
    {
        renderer.dispatch([this, control] { app.focus(*control); });
    }

    // The widget the keyboard types into now.
    QWidget* keyboard() const { return QApplication::focusWidget(); }

    // Runs `answer` on the modal dialog once it is open (message box, pick list, ...).
    template <class Dialog> static void whenOpen(std::function<void(Dialog&)> answer)
    {
        QTimer::singleShot(0, [answer] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << "no dialog of the expected kind is open";
            answer(*dialog);
        });
    }
};
