/*
 * Shows one row per monitored connection with a check mark for its state. The constructor fills
 * the rows and leaves the window hidden. After startWatch, the timer calls refresh once a second,
 * which shows the window only in admin mode.
 */
#include "core/ui/connection_monitor.h"

#include "core/app_context.h"

#include <QTimer>

namespace core {

ConnectionMonitor::ConnectionMonitor(AppContext &context, QWidget *parent)
    : QListWidget(parent)
    , m_context(context)
    , m_watch(new QTimer(this))
{
    setObjectName(QStringLiteral("ConnectionMonitor"));
    setWindowTitle(QStringLiteral("Connections"));
    for (const net::MonitorRow &row : context.connections.monitorRows()) {
        auto *item = new QListWidgetItem(row.label, this);
        // Without Qt::ItemIsUserCheckable a click cannot change the mark.
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    m_watch->setInterval(1000);
    connect(m_watch, &QTimer::timeout, this, &ConnectionMonitor::refresh);
    hide();
}

void ConnectionMonitor::startWatch()
{
    m_watch->start();
}

void ConnectionMonitor::refresh()
{
    if (!m_context.flags.AdminMode) {
        hide();
        return;
    }
    const QList<net::MonitorRow> rows = m_context.connections.monitorRows();
    for (int i = 0; i < rows.size() && i < count(); ++i)
        item(i)->setCheckState(rows[i].isConnected ? Qt::Checked : Qt::Unchecked);
    if (!isVisible()) {
        if (!parentWidget())
            move(950, 200);
        show();
    }
}

void ConnectionMonitor::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Stopped first: in admin mode the next refresh would show the list again.
    m_watch->stop();
    hide();
    QListWidget::mouseDoubleClickEvent(event);
}

} // namespace core
