/*
 * Builds a window around one read-only text box that shows a placeholder until setChanges replaces
 * it. showAtEnd only brings the window up and scrolls, so the lines have to be set before it is
 * called. The "Application changes" button just emits applicationChangesRequested, and the
 * reaction belongs to whoever connects to it.
 */
#include "community/ui/server_changes_window.h"

#include "community/change_lists.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace community {

ServerChangesWindow::ServerChangesWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TForm10"));
    setWindowTitle(QStringLiteral(" Server Changes"));
    resize(640, 460);
    memo = new QPlainTextEdit(this);
    memo->setReadOnly(true);
    memo->setPlainText(ServerChangesPlaceholder());
    closeButton = new QPushButton(QStringLiteral("close"), this);
    applicationChanges = new QPushButton(QStringLiteral("Application changes"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(applicationChanges);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(memo);
    layout->addLayout(buttons);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(applicationChanges, &QPushButton::clicked, this, &ServerChangesWindow::applicationChangesRequested);
}

void ServerChangesWindow::setChanges(const QStringList &lines)
{
    // Replaces the whole text, the placeholder included; an empty list leaves the box blank.
    memo->setPlainText(lines.join(QLatin1Char('\n')));
}

void ServerChangesWindow::showAtEnd()
{
    show();
    raise();
    memo->moveCursor(QTextCursor::End);
    memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
}

} // namespace community
