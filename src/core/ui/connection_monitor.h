#pragma once

#include <QListWidget>

class QTimer;

namespace core {

struct AppContext;

// The administrators' view of the ten main connections: each second a row is checked while
// its connection is up. Double-clicking it stops the watch and hides it.
class ConnectionMonitor : public QListWidget
{
public:
    explicit ConnectionMonitor(AppContext &context, QWidget *parent = nullptr);

    // The watchdog timer (1000 ms), started once admin mode is known.
    void startWatch();
    void refresh();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    AppContext &m_context;
    QTimer *m_watch;
};

} // namespace core
