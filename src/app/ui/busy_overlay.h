#pragma once

#include <QWidget>

namespace app {

// The small "Working..." window shown over the others during long operations; callers only
// show() and close() it.
class BusyOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit BusyOverlay(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
};
using TVarnokworking = BusyOverlay;

} // namespace app
