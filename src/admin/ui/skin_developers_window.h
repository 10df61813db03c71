#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace admin {

// "Skin Developers" (TForm19): the author drop-down of the "Skins" page as one name a line.
// Closing it hands the lines back (authorsEdited), which become the drop-down and
// Admin/skincreators.txt.
class SkinDevelopersWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SkinDevelopersWindow(QWidget *parent = nullptr);

    // "...": the authors into the memo, and the window shown.
    void openWith(const QStringList &authors);
    QStringList authors() const;

    QPlainTextEdit *memo; // Memo1

signals:
    void authorsEdited(const QStringList &authors);

protected:
    void closeEvent(QCloseEvent *event) override;
};

using TForm19 = SkinDevelopersWindow;

} // namespace admin
