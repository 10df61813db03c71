/*
 * Builds a small fixed-size, frameless window that stays on top, with a drawn spinner above a red
 * label. The constructor sets up everything once; showEvent only places the window. The spinner is
 * a still picture, so nothing here needs a timer.
 */
#include "app/ui/busy_overlay.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace app {

namespace {

// A spinner of twelve spokes fading round the circle, drawn so no image file is needed.
QPixmap spinnerPicture(int side, const QColor &colour)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(side / 2.0, side / 2.0);
    constexpr int spokes = 12;
    for (int i = 0; i < spokes; ++i) {
        QColor spoke = colour;
        // Opacity rises from 1/12 for the first spoke to 12/12 for the last, which gives the
        // fading tail.
        spoke.setAlphaF(float(i + 1) / spokes);
        painter.setPen(QPen(spoke, side / 10.0, Qt::SolidLine, Qt::RoundCap));
        const double angle = 2 * std::numbers::pi * i / spokes;
        // The y axis points down, so angle 0 is straight up and the spokes run clockwise: i = 3
        // gives 90 degrees, pointing right.
        const QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(direction * side * 0.22, direction * side * 0.42);
    }
    return pixmap;
}

} // namespace

BusyOverlay::BusyOverlay(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TVarnokworking"));
    setWindowTitle(QStringLiteral("Varnok working..."));
    setFixedSize(220, 174);
    setWindowOpacity(210 / 255.0);

    // The colour value is 0x00BBGGRR.
    constexpr int colourValue = 16769687;
    QPalette background = palette();
    // Red is in the lowest byte: 16769687 is 0xFFE297, giving red 151, green 226, blue 255.
    background.setColor(
        QPalette::Window, QColor(colourValue & 0xFF, (colourValue >> 8) & 0xFF, (colourValue >> 16) & 0xFF));
    setPalette(background);
    setAutoFillBackground(true);

    auto *picture = new QLabel(this);
    picture->setPixmap(spinnerPicture(96, QColor(40, 60, 110)));
    picture->setAlignment(Qt::AlignCenter);
    auto *label = new QLabel(QStringLiteral("Working..."), this);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(picture, 1);
    layout->addWidget(label);
}

void BusyOverlay::showEvent(QShowEvent *event)
{
    // Centres the window anew at each show, within the area that taskbars leave free.
    move(screen()->availableGeometry().center() - rect().center());
    QWidget::showEvent(event);
}

} // namespace app
