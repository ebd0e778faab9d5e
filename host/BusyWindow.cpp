/*
 * Shows a notice that is sized to its text, centred and painted within one call.
 */
#include "host/BusyWindow.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace host {

BusyWindow::BusyWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      label_(new QLabel(this))
{
    setObjectName(QStringLiteral("BusyWindow"));
    // Keyboard focus stays in the window the user was working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 12, 18, 12);
    label_->setAlignment(Qt::AlignCenter);
    layout->addWidget(label_);
}

void BusyWindow::showText(const QString& text, QWidget* over)
{
    label_->setText(text.isEmpty() ? QStringLiteral("Aguarde...") : text);
    // Resizing comes before the centring, which reads the new size from rect().
    adjustSize();
    const QRect area = over ? QRect(over->mapToGlobal(QPoint()), over->size())
                            : QApplication::primaryScreen()->availableGeometry();
    QRect frame = rect();
    frame.moveCenter(area.center());
    move(frame.topLeft());
    show();
    raise();
    // Paints now instead of waiting for the event loop, which a blocking caller would hold up.
    repaint();
}

} // namespace host
