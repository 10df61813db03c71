#include "admin/ui/stat_page.h"

#include "admin/install_stats.h"
#include "core/app_context.h"
#include "support/prompter.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace admin {

StatPage::StatPage(core::AppContext &context, QWidget *parent)
    : AdminPage(context, Page::Stat, parent)
    , Button59(new QPushButton(QStringLiteral("Load Stat from Server"), this))
    , Memo15(new QPlainTextEdit(this))
    , Button58(new QPushButton(QStringLiteral("Make Result List -->"), this))
    , ListBox9(new QListWidget(this))
    , Button60(new QPushButton(QStringLiteral("Save Results"), this))
    , Button61(new QPushButton(QStringLiteral("! Delete on Server !"), this))
    , m_stats(new InstallStats(context, this))
{
    Button59->setObjectName(QStringLiteral("Button59"));
    Memo15->setObjectName(QStringLiteral("Memo15"));
    Button58->setObjectName(QStringLiteral("Button58"));
    ListBox9->setObjectName(QStringLiteral("ListBox9"));
    Button60->setObjectName(QStringLiteral("Button60"));
    Button61->setObjectName(QStringLiteral("Button61"));

    auto *grid = new QGridLayout;
    grid->addWidget(Button59, 0, 0);
    grid->addWidget(Memo15, 1, 0, 3, 1);
    grid->addWidget(Button58, 1, 1, Qt::AlignTop);
    grid->addWidget(ListBox9, 0, 2, 4, 1);
    grid->addWidget(Button60, 2, 1);
    grid->addWidget(Button61, 3, 1, Qt::AlignBottom);
    pageLayout()->addLayout(grid);

    connect(Button59, &QPushButton::clicked, m_stats, &InstallStats::Load);
    connect(m_stats, &InstallStats::loaded, this, [this](const QStringList &lines) {
        Memo15->setPlainText(lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')));
    });
    connect(Button58, &QPushButton::clicked, this, &StatPage::makeResults);
    connect(Button60, &QPushButton::clicked, this, [this] {
        m_stats->SaveResults(results(),
            m_context.prompter.saveFile(QStringLiteral("Save Results"), QStringLiteral("Text files|*.txt")));
    });
    connect(Button61, &QPushButton::clicked, m_stats, &InstallStats::DeleteOnServer);
    connect(m_stats, &ConsoleAction::busyChanged, this, [this](bool busy) {
        for (QPushButton *button : {Button59, Button61})
            button->setEnabled(!busy);
    });
}

StatPage::~StatPage()
{
    m_stats->disconnect(this);
}

void StatPage::makeResults()
{
    const QString text = Memo15->toPlainText();
    ListBox9->clear();
    if (!text.isEmpty())
        ListBox9->addItems(InstallStatResults(text.split(QLatin1Char('\n'))));
}

QStringList StatPage::results() const
{
    QStringList lines;
    for (int i = 0; i < ListBox9->count(); ++i)
        lines << ListBox9->item(i)->text();
    return lines;
}

} // namespace admin
