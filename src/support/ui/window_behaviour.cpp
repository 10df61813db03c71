#include "support/ui/window_behaviour.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMargins>
#include <QMoveEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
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

bool takesTabFocus(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// Collects a window's controls that Tab visits, in the order a reader takes them in.
class TabOrder
{
public:
    QList<QWidget *> controls;

    void addWidget(QWidget *widget)
    {
        if (visited.contains(widget))
            return;
        visited.insert(widget);
        if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
            // The tab bar's scroll arrows are for the mouse; the arrow keys already move between tabs.
            for (QWidget *arrow : tabs->tabBar()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                arrow->setFocusPolicy(Qt::NoFocus);
            controls.append(tabs->tabBar());
            for (int i = 0; i < tabs->count(); ++i)
                addWidget(tabs->widget(i));
            return;
        }
        if (auto *splitter = qobject_cast<QSplitter *>(widget)) {
            for (int i = 0; i < splitter->count(); ++i)
                addWidget(splitter->widget(i));
            return;
        }
        const bool control = takesTabFocus(widget);
        if (control)
            controls.append(widget);
        if (auto *scrollArea = qobject_cast<QScrollArea *>(widget)) {
            if (scrollArea->widget())
                addWidget(scrollArea->widget());
            return;
        }
        QLayout *layout = widget->layout();
        // A control's own parts (a combo box's edit field, a spin box's) keep their order.
        if (control && !layout)
            return;
        if (layout)
            addLayout(layout);
        // What lies outside the layout (an overlay, a control the code places) comes after it.
        for (QObject *child : widget->children())
            if (auto *childWidget = qobject_cast<QWidget *>(child); childWidget && !childWidget->isWindow())
                addWidget(childWidget);
    }

private:
    QSet<QWidget *> visited;

    void addItem(QLayoutItem *item)
    {
        if (!item)
            return;
        if (QWidget *widget = item->widget(); widget && !widget->isWindow())
            addWidget(widget);
        else if (QLayout *layout = item->layout())
            addLayout(layout);
    }

    void addLayout(QLayout *layout)
    {
        struct Cell
        {
            int row, column;
            QLayoutItem *item;
        };
        QList<Cell> cells;
        bool byColumn = false;
        if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
            // A grid of choices only is a set of lists side by side.
            bool choicesOnly = true;
            QSet<int> choiceColumns;
            for (int i = 0; i < grid->count(); ++i) {
                int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
                grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
                QLayoutItem *item = grid->itemAt(i);
                cells.append({row, column, item});
                const QWidget *widget = item->widget();
                if (widget && (qobject_cast<const QCheckBox *>(widget) || qobject_cast<const QRadioButton *>(widget)))
                    choiceColumns.insert(column);
                else if (item->layout() || (widget && takesTabFocus(widget)))
                    choicesOnly = false;
            }
            byColumn = choicesOnly && choiceColumns.size() > 1;
        } else if (auto *form = qobject_cast<QFormLayout *>(layout)) {
            for (int i = 0; i < form->count(); ++i) {
                int row = 0;
                QFormLayout::ItemRole role = QFormLayout::LabelRole;
                form->getItemPosition(i, &row, &role);
                cells.append({row, int(role), form->itemAt(i)});
            }
        } else {
            for (int i = 0; i < layout->count(); ++i)
                cells.append({i, 0, layout->itemAt(i)});
        }
        std::stable_sort(cells.begin(), cells.end(), [byColumn](const Cell &a, const Cell &b) {
            return byColumn ? std::pair(a.column, a.row) < std::pair(b.column, b.row)
                            : std::pair(a.row, a.column) < std::pair(b.row, b.column);
        });
        for (const Cell &cell : std::as_const(cells))
            addItem(cell.item);
    }
};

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

void orderTabsByLayout(QWidget *window)
{
    TabOrder order;
    order.addWidget(window);
    order.controls.removeAll(window);
    for (qsizetype i = 1; i < order.controls.size(); ++i)
        QWidget::setTabOrder(order.controls.at(i - 1), order.controls.at(i));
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
        orderTabsByLayout(window);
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
