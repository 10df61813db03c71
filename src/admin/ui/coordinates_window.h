#pragma once

#include <QWidget>

class QLabel;

namespace core {
struct AppContext;
}

namespace admin {

// The coordinates tool (TForm20): a borderless, always-on-top, maximised picture (a screenshot)
// on which a click shows the screen coordinates of the mouse.
class CoordinatesWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CoordinatesWindow(core::AppContext &context, QWidget *parent = nullptr);

    QLabel *picture;
    QLabel *xLabel; // "Right Click for options", then "X: " + x
    QLabel *yLabel; // "Right Click for Options", then "Y: " + y

    // "Load Background Picture" after its dialog; false when the file is no picture.
    bool loadBackground(const QString &file);
    void showCoordinates(const QPoint &screenPosition);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    core::AppContext &m_context;
};

using TForm20 = CoordinatesWindow;

} // namespace admin
