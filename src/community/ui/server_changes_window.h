#pragma once

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace community {

// The server change list (TForm10): what changed on the server, as its ServerLog.log tells.
class ServerChangesWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ServerChangesWindow(QWidget *parent = nullptr);

    QPlainTextEdit *memo;
    QPushButton *closeButton, *applicationChanges;

    // The change log's lines, shown as plain text.
    void setChanges(const QStringList &lines);
    // Shows the window in front with its text scrolled to the end.
    void showAtEnd();

signals:
    void applicationChangesRequested();
};
using TForm10 = ServerChangesWindow;

} // namespace community
