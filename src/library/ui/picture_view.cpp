/*
 * Shows one pixmap in a rounded frame and turns mouse input into click signals. Changing the
 * picture only stores it and asks for a repaint; paintEvent scales the full-size pixmap anew each
 * time, so resizing loses no detail. The press and release handlers share m_pressed and
 * m_pressedAt to tell a click from a drag.
 */
#include "library/ui/picture_view.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace library {

PictureView::PictureView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMinimumSize(40, 30);
}

bool PictureView::load(const QString &file)
{
    QImageReader reader(file);
    // Must be set before read, or photos with an orientation tag appear turned.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        clear();
        return false;
    }
    m_file = file;
    m_picture = QPixmap::fromImage(image);
    update();
    return true;
}

void PictureView::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

void PictureView::clear()
{
    m_picture = QPixmap();
    m_file.clear();
    update();
}

void PictureView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The half-pixel inset puts the one-pixel border on pixel centres, so it stays sharp and
    // inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath rounded;
    rounded.addRoundedRect(frame, 4, 4);
    const QPalette &p = palette();
    painter.fillPath(rounded, p.color(QPalette::Base).darker(115));
    if (!m_picture.isNull()) {
        // A 400x300 picture in a 202x102 view is fitted into 200x100 as 133x100 and drawn at (34,
        // 1).
        const QSize fitted = m_picture.size().scaled(size() - QSize(2, 2), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.save();
        painter.setClipPath(rounded);
        painter.drawPixmap(target, m_picture);
        painter.restore();
    }
    QColor border = p.color(QPalette::WindowText);
    border.setAlpha(45);
    painter.setPen(border);
    painter.drawPath(rounded);
}

void PictureView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    m_pressedAt = event->globalPosition().toPoint();
    event->accept();
}

void PictureView::mouseReleaseEvent(QMouseEvent *event)
{
    // Global positions are compared because a window dragged along with the mouse leaves the local
    // ones unchanged. Moving by (2, 1) still counts as a click, (2, 2) does not.
    if (m_pressed && event->button() == Qt::LeftButton
        && (event->globalPosition().toPoint() - m_pressedAt).manhattanLength() < 4)
        emit clicked();
    m_pressed = false;
    event->accept();
}

void PictureView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base handler would call mousePressEvent; without it m_pressed stays false and the second
    // release emits no further clicked.
    emit doubleClicked();
    event->accept();
}

} // namespace library
