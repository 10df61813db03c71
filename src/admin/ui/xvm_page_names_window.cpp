#include "admin/ui/xvm_page_names_window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace admin {

XvmPageNamesWindow::XvmPageNamesWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , Label1(new QLabel(QStringLiteral("Max 9 cat's + 9x3 Sub Cat Labels (Line 10 = SubMenu 1)"), this))
    , Memo1(new QPlainTextEdit(this))
    , Button1(new QPushButton(QStringLiteral("Save"), this))
{
    setObjectName(QStringLiteral("TForm7"));
    setWindowTitle(QStringLiteral("xvm cats"));
    resize(282, 316);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Label1->setWordWrap(true); // the hint is wider than the window
    // The design content: three sample captions, the other page numbers, room for the headings.
    QStringList design {QStringLiteral("1 test"), QStringLiteral("2 test"), QStringLiteral("3 test")};
    for (int page = 4; page <= 9; ++page)
        design.append(QString::number(page));
    design += QStringList(27, QString());
    setLines(design);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Memo1, 1);
    layout->addWidget(Button1);
    connect(Button1, &QPushButton::clicked, this, [this] { emit saveClicked(lines()); });
}

QStringList XvmPageNamesWindow::lines() const
{
    QStringList lines = Memo1->toPlainText().split(QLatin1Char('\n'));
    // The editor's last line ending makes no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void XvmPageNamesWindow::setLines(const QStringList &lines)
{
    Memo1->setPlainText(lines.join(QLatin1Char('\n')) + (lines.isEmpty() ? QString() : QStringLiteral("\n")));
}

} // namespace admin
