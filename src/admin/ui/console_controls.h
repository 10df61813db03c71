#pragma once

#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QString>

class QWidget;

namespace admin {

class ConsoleAction;

// Small pieces the console's pages share.

// A widget with the console's control name.
template <class T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A button with the console's control name.
QPushButton *consoleButton(QWidget *parent, const char *name, const QString &caption);

// A status line the operator clicks to refresh it.
class StatusLine : public QLabel
{
    Q_OBJECT
public:
    StatusLine(const QString &caption, QWidget *parent);
    // As the operator's click.
    void click() { emit clicked(); }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
StatusLine *statusLine(QWidget *parent, const char *name, const QString &caption);

// A page's end: the tool waits for its running action, whose results no longer reach the page.
void endTool(ConsoleAction *tool);

// While the tool works on the server, its buttons wait.
void disableWhileBusy(ConsoleAction *tool, const QList<QWidget *> &controls);

} // namespace admin
