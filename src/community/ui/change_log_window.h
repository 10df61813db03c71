#pragma once

#include <QPoint>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace community {

// The program's own version history (TChangeLog). Dragging anywhere in it, its text too, moves it.
class ChangeLogWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ChangeLogWindow(QWidget *parent = nullptr);

    QPlainTextEdit *memo;
    QPushButton *closeButton;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPoint m_dragOffset;
    bool m_dragging = false;
};
using TChangeLog = ChangeLogWindow;

} // namespace community
