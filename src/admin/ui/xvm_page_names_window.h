#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace admin {

// The page-name editor of "XVM Options" (TForm7, "xvm cats"): the nine page captions and the
// 27 column headings of a set, one a line. "Save" is forwarded to the page.
class XvmPageNamesWindow : public QWidget
{
    Q_OBJECT
public:
    explicit XvmPageNamesWindow(QWidget *parent = nullptr);

    QStringList lines() const;
    void setLines(const QStringList &lines);

    QLabel *Label1;
    QPlainTextEdit *Memo1;
    QPushButton *Button1;

signals:
    void saveClicked(const QStringList &lines);
};

} // namespace admin
