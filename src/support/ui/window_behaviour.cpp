#include "support/ui/window_behaviour.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMargins>
#include <QMoveEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <limits>

namespace support {

namespace {

constexpr char OpenedFromProperty[] = "varnokOpenedFrom";
constexpr char JustHiddenProperty[] = "varnokJustHidden";
constexpr char FramePendingProperty[] = "varnokFramePending";

qint64 area(const QRect &rect)
{
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

qint64 squaredDistance(const QPoint &a, const QPoint &b)
{
    const QPoint d = a - b;
    return qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
}

QList<QRect> availableScreens()
{
    QList<QRect> screens;
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        screens.append(primary->availableGeometry());
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            screens.append(screen->availableGeometry());
    return screens;
}

// The frame the window manager puts round a window: as the window has it, or before it is
// framed, as the last framed window had it.
QMargins frameMargins(const QWidget *window)
{
    static QMargins lastKnown;
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
        frame.bottom() - inner.bottom());
    if (!margins.isNull())
        return lastKnown = margins;
    return window->windowFlags() & Qt::FramelessWindowHint ? QMargins() : lastKnown;
}

QRect expectedFrame(const QWidget *window)
{
    return window->geometry().marginsAdded(frameMargins(window));
}

// Places the window's frame at the given rectangle. On a screen smaller than the window's
// minimum size the window gives way, not the screen: its minimum shrinks to what fits.
void setFrameGeometry(QWidget *window, const QRect &frame)
{
    const QMargins margins = frameMargins(window);
    const QSize size = frame.marginsRemoved(margins).size().expandedTo(QSize(1, 1));
    const QSize minimum = window->minimumSize();
    if (minimum.width() > size.width() || minimum.height() > size.height())
        window->setMinimumSize(minimum.boundedTo(size));
    if (size != window->size())
        window->resize(size);
    // Until the window is framed, a move places its inner area.
    const bool framed = window->frameGeometry() != window->geometry();
    const QPoint position = framed ? frame.topLeft() : frame.topLeft() + QPoint(margins.left(), margins.top());
    if (position != window->pos())
        window->move(position);
}

bool usable(const QWidget *window)
{
    return window && window->isVisible() && !window->isMinimized();
}

} // namespace

QRect fitIntoScreens(const QRect &frame, const QList<QRect> &screens)
{
    if (screens.isEmpty() || !frame.isValid())
        return frame;
    const QRect *best = nullptr;
    qint64 bestArea = 0;
    for (const QRect &screen : screens) {
        const qint64 shared = area(screen.intersected(frame));
        if (shared > bestArea) {
            best = &screen;
            bestArea = shared;
        }
    }
    if (!best) {
        best = &screens.front();
        for (const QRect &screen : screens)
            if (squaredDistance(screen.center(), frame.center()) < squaredDistance(best->center(), frame.center()))
                best = &screen;
    }
    const QSize size = frame.size().boundedTo(best->size());
    const int x = std::clamp(frame.x(), best->left(), best->left() + best->width() - size.width());
    const int y = std::clamp(frame.y(), best->top(), best->top() + best->height() - size.height());
    return QRect(QPoint(x, y), size);
}

void keepOnScreen(QWidget *window)
{
    const QRect frame = expectedFrame(window);
    const QRect fitted = fitIntoScreens(frame, availableScreens());
    if (fitted != frame)
        setFrameGeometry(window, fitted);
}

void centreOn(QWidget *window, const QWidget *opener)
{
    QPoint centre;
    if (usable(opener)) {
        centre = expectedFrame(opener).center();
    } else {
        const QScreen *screen = opener && opener->screen() ? opener->screen() : window->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        centre = screen->availableGeometry().center();
    }
    QRect frame(QPoint(), expectedFrame(window).size());
    frame.moveCenter(centre);
    setFrameGeometry(window, fitIntoScreens(frame, availableScreens()));
}

void setProgressMaximum(QProgressBar *bar, qint64 maximum)
{
    bar->setMinimum(0);
    bar->setMaximum(int(std::clamp<qint64>(maximum, 1, std::numeric_limits<int>::max())));
}

void showBriefly(QLabel *label, const QString &text)
{
    const QString before = label->text();
    const bool wasVisible = label->isVisibleTo(label->parentWidget());
    label->setText(text);
    label->show();
    QTimer::singleShot(4000, label, [label, text, before, wasVisible] {
        if (label->text() != text)
            return;
        label->setText(before);
        label->setVisible(wasVisible);
    });
}

void bringToFront(QWidget *window)
{
    window->show();
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

WindowBehaviour::WindowBehaviour(QObject *parent)
    : QObject(parent)
{ }

void WindowBehaviour::manage(QWidget *window, Role role)
{
    window->setProperty("varnokSecondaryWindow", role == Role::Secondary);
    if (role == Role::Primary)
        m_primary.append(window);
    window->installEventFilter(this);
}

void WindowBehaviour::setOpenedFrom(QWidget *window, QWidget *opener)
{
    window->setProperty(OpenedFromProperty, QVariant::fromValue(QPointer<QObject>(opener)));
}

bool WindowBehaviour::eventFilter(QObject *watched, QEvent *event)
{
    // The first exposure of a shown window: the window manager has framed and placed it.
    if (auto *handle = qobject_cast<QWindow *>(watched)) {
        if (event->type() == QEvent::Expose && handle->isExposed()) {
            const QPointer<QWidget> window
                = qobject_cast<QWidget *>(handle->property(FramePendingProperty).value<QPointer<QObject>>().data());
            handle->setProperty(FramePendingProperty, QVariant());
            handle->removeEventFilter(this);
            if (window)
                QTimer::singleShot(0, window, [window] {
                    // The widget keeps the frame it was told of during the reparenting until the
                    // window next moves: a move to where it is has it ask for the frame anew.
                    if (QWindow *native = window->windowHandle()) {
                        QMoveEvent refresh(native->position(), native->position());
                        QCoreApplication::sendEvent(native, &refresh);
                    }
                    keepOnScreen(window);
                });
        }
        return false;
    }
    auto *window = qobject_cast<QWidget *>(watched);
    if (!window || !window->isWindow())
        return false;
    const bool secondary = window->property("varnokSecondaryWindow").toBool();
    switch (event->type()) {
    case QEvent::Show: {
        if (event->spontaneous())
            break;
        // A window placed by its own code (a saved position, a rule of its own) keeps that place,
        // and so does one shown again at once (changing its window flags hides it).
        const bool fillsScreen = window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
        if (secondary && !fillsScreen && !window->testAttribute(Qt::WA_Moved)
            && !window->property(JustHiddenProperty).toBool()) {
            auto *opener
                = qobject_cast<QWidget *>(window->property(OpenedFromProperty).value<QPointer<QObject>>().data());
            if (!usable(opener))
                opener = QApplication::activeWindow() != window ? QApplication::activeWindow() : nullptr;
            for (QWidget *primary : std::as_const(m_primary))
                if (!usable(opener) && usable(primary))
                    opener = primary;
            centreOn(window, opener);
            // Centred again at its next opening, on the window it is then opened from.
            window->setAttribute(Qt::WA_Moved, false);
        } else {
            keepOnScreen(window);
        }
        window->setProperty(OpenedFromProperty, QVariant());
        // The window manager adds the frame after the showing. While it reparents the window,
        // the geometry Qt reports passes through transient values (the window at 0,0, a frame of
        // 1x1): acting on one would pin the window there, so the window is kept on screen in its
        // frame once it is first exposed, not at the first move that comes with a frame.
        QTimer::singleShot(0, window, [window] { keepOnScreen(window); });
        if (QWindow *handle = window->windowHandle()) {
            handle->setProperty(FramePendingProperty, QVariant::fromValue(QPointer<QObject>(window)));
            handle->installEventFilter(this);
        }
        break;
    }
    case QEvent::Hide:
        if (event->spontaneous())
            break;
        window->setProperty(JustHiddenProperty, true);
        QTimer::singleShot(0, window, [window] { window->setProperty(JustHiddenProperty, QVariant()); });
        break;
    case QEvent::KeyPress: {
        // Only keys that no control of the window used reach the window itself.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & ~Qt::KeypadModifier)
            break;
        if (secondary && key->key() == Qt::Key_Escape) {
            window->close();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            for (QPushButton *button : window->findChildren<QPushButton *>())
                if (button->isDefault() && button->isVisible() && button->isEnabled() && button->window() == window) {
                    button->click();
                    return true;
                }
        }
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace support
