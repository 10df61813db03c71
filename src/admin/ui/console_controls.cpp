#include "admin/ui/console_controls.h"

#include "admin/console_action.h"

#include <QMouseEvent>

namespace admin {

QPushButton *consoleButton(QWidget *parent, const char *name, const QString &caption)
{
    return named(new QPushButton(caption, parent), name);
}

StatusLine::StatusLine(const QString &caption, QWidget *parent)
    : QLabel(caption, parent)
{
    setWordWrap(true);
    setCursor(Qt::PointingHandCursor);
}

void StatusLine::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

StatusLine *statusLine(QWidget *parent, const char *name, const QString &caption)
{
    return named(new StatusLine(caption, parent), name);
}

void endTool(ConsoleAction *tool)
{
    tool->disconnect();
    delete tool;
}

void disableWhileBusy(ConsoleAction *tool, const QList<QWidget *> &controls)
{
    QObject::connect(tool, &ConsoleAction::busyChanged, tool, [controls](bool busy) {
        for (QWidget *control : controls)
            control->setEnabled(!busy);
    });
}

} // namespace admin
