#include "admin/ui/coordinates_window.h"

#include "core/app_context.h"
#include "support/prompter.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

namespace admin {

CoordinatesWindow::CoordinatesWindow(core::AppContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , picture(new QLabel(this))
    , xLabel(new QLabel(QStringLiteral("Right Click for options"), picture))
    , yLabel(new QLabel(QStringLiteral("Right Click for Options"), picture))
    , m_context(context)
{
    setObjectName(QStringLiteral("TForm20"));
    setWindowTitle(QStringLiteral("Form20"));
    setWindowState(Qt::WindowMaximized); // fills the screen from its first showing on
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture->installEventFilter(this);
    xLabel->setObjectName(QStringLiteral("Label1"));
    yLabel->setObjectName(QStringLiteral("Label2"));
    xLabel->move(8, 8);
    yLabel->move(8, 28);
    for (QLabel *label : {xLabel, yLabel}) {
        label->setAutoFillBackground(true);
        label->setMinimumWidth(160);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture);

    auto *load = new QAction(QStringLiteral("Load Background Picture"), this);
    auto *close = new QAction(QStringLiteral("Close Windows"), this);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    addAction(load);
    addAction(close);
    connect(load, &QAction::triggered, this, [this] {
        const QString file = m_context.prompter.openFile(
            QStringLiteral("Load Background Picture"), QStringLiteral("Pictures|*.png;*.jpg;*.jpeg;*.bmp;*.gif"));
        if (!file.isEmpty())
            loadBackground(file);
    });
    connect(close, &QAction::triggered, this, &QWidget::close);
}

bool CoordinatesWindow::loadBackground(const QString &file)
{
    QPixmap pixmap;
    if (!pixmap.load(file)) {
        m_context.prompter.message(QStringLiteral("Not a picture: ") + file, support::Prompter::Kind::Error);
        return false;
    }
    picture->setPixmap(pixmap);
    return true;
}

void CoordinatesWindow::showCoordinates(const QPoint &screenPosition)
{
    xLabel->setText(QStringLiteral("X: ") + QString::number(screenPosition.x()));
    yLabel->setText(QStringLiteral("Y: ") + QString::number(screenPosition.y()));
}

void CoordinatesWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setWindowState(windowState() | Qt::WindowMaximized);
}

bool CoordinatesWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == picture && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            showCoordinates(mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace admin
