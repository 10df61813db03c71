/*
 * Shows the built-in version history in a read-only memo and lets the user move the window by
 * dragging inside it. One event filter, set on the window and on the memo's viewport, turns press,
 * move and release into a drag. Closing by the button or the frame goes through closeEvent, which
 * emits closed.
 */
#include "community/ui/change_log_window.h"

#include "community/change_lists.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace community {

ChangeLogWindow::ChangeLogWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TChangeLog"));
    setWindowTitle(QStringLiteral("Application Change Log"));
    resize(520, 420);
    memo = new QPlainTextEdit(this);
    memo->setReadOnly(true);
    memo->setPlainText(ApplicationChangeHistory().join(QLatin1Char('\n')));
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(memo);
    layout->addWidget(closeButton, 0, Qt::AlignHCenter);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    installEventFilter(this);
    // Mouse events over the text reach the viewport, not the memo itself, so the filter has to sit
    // there.
    memo->viewport()->installEventFilter(this);
}

void ChangeLogWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    emit closed();
}

bool ChangeLogWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != this && watched != memo->viewport())
        return QWidget::eventFilter(watched, event);
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            // Keeps the distance from the frame's corner to the pointer. Pressed at (500, 300)
            // with the frame at (400, 250), it is (100, 50); a move to (520, 310) then puts the
            // frame at (420, 260).
            m_dragOffset = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (m_dragging) {
            move(mouse->globalPosition().toPoint() - m_dragOffset);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragging) {
            m_dragging = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace community
