#pragma once

#include <QList>
#include <QObject>
#include <QRect>

class QLabel;
class QProgressBar;
class QWidget;

namespace support {

// The rectangle, moved and if need be shrunk, that lies inside the screen holding most of it
// (the nearest screen when it touches none). Screens are their available areas; the first is
// the primary one.
QRect fitIntoScreens(const QRect &frame, const QList<QRect> &screens);

// Keeps a top-level window inside the screens it is on (its frame where the window manager has
// given it one).
void keepOnScreen(QWidget *window);

// Centres the window on another one, or on the screen when that one is hidden or minimised.
void centreOn(QWidget *window, const QWidget *opener);

// A progress bar's maximum: at least 1, as 0 turns the bar into Qt's endless busy animation.
void setProgressMaximum(QProgressBar *bar, qint64 maximum);

// Shows a short notice in a status label for a few seconds, then what it showed before (unless
// something else was shown meanwhile).
void showBriefly(QLabel *label, const QString &text);

// Shows the window, restored, in front of the others and active.
void bringToFront(QWidget *window);

// Sets the window's Tab order to follow its layouts: box layouts in their order, grids and forms
// row by row, except a grid of check boxes and radio buttons, which reads column by column (each
// column is a list of its own); tab pages after their tab bar; controls outside any layout after
// those in it. Windows that rebuild their controls while shown call it again.
void orderTabsByLayout(QWidget *window);

// How the program's windows behave as a desktop user expects:
// - a secondary window opens centred on the window it was opened from (setOpenedFrom, else the
//   window active at the time), unless its own code placed it; every window stays on screen;
// - Escape closes a secondary window as its close button does, and Return presses the window's
//   default button (QPushButton::setDefault) when the focused control has no use for them;
// - Tab follows the visual order (orderTabsByLayout, at every showing).
class WindowBehaviour : public QObject
{
public:
    enum class Role { Primary, Secondary };

    explicit WindowBehaviour(QObject *parent);

    void manage(QWidget *window, Role role);
    // The window the next showing of window centres on.
    static void setOpenedFrom(QWidget *window, QWidget *opener);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QWidget *> m_primary;
};

} // namespace support
