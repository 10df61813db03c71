/*
 * Edits a list of author names as plain text, one name a line: openWith fills the memo, and
 * closing the window sends the edited names out through authorsEdited.
 */
#include "admin/ui/skin_developers_window.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace admin {

SkinDevelopersWindow::SkinDevelopersWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , memo(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("TForm19"));
    setWindowTitle(QStringLiteral("Skin Developers"));
    resize(300, 360);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo);
}

void SkinDevelopersWindow::openWith(const QStringList &authors)
{
    memo->setPlainText(authors.join(QLatin1Char('\n')));
    show();
    raise();
    activateWindow();
}

QStringList SkinDevelopersWindow::authors() const
{
    // Blank lines are dropped only at the end: "A", an empty line, "B" and a final break give "A",
    // "" and "B". An empty memo gives an empty list.
    QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    // The memo's last line break leaves no empty author.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

void SkinDevelopersWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Sent on every close, even when nothing was changed; there is no way to close and discard.
    emit authorsEdited(authors());
}

} // namespace admin
