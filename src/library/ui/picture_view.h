#pragma once

#include <QPixmap>
#include <QWidget>

namespace library {

// A picture of the details panel: scaled to fit without distortion and centred; a frame with a
// quiet fill when empty. Clicking (a press released where it began) and double-clicking are
// reported; the window may drag itself through an event filter meanwhile.
class PictureView : public QWidget
{
    Q_OBJECT
public:
    explicit PictureView(QWidget *parent = nullptr);

    // Loads a picture file; false (and the view is cleared) when it cannot be decoded.
    bool load(const QString &file);
    void setPicture(const QPixmap &picture);
    void clear();
    const QPixmap &picture() const { return m_picture; }
    bool isEmpty() const { return m_picture.isNull(); }
    QString file() const { return m_file; }

signals:
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QPixmap m_picture;
    QString m_file;
    QPoint m_pressedAt;
    bool m_pressed = false;
};

} // namespace library
