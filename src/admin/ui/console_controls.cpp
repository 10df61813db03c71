#include "admin/ui/console_controls.h"

#include "admin/console_action.h"

namespace admin {

QPushButton *consoleButton(QWidget *parent, const char *name, const QString &caption)
{
    return named(new QPushButton(caption, parent), name);
}

QPushButton *statusLine(QWidget *parent, const char *name, const QString &caption)
{
    QPushButton *line = consoleButton(parent, name, caption);
    line->setFlat(true);
    line->setCursor(Qt::PointingHandCursor);
    line->setStyleSheet(QStringLiteral("text-align: left; padding: 2px;"));
    return line;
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
