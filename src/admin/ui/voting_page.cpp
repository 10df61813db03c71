#include "admin/ui/voting_page.h"

#include "core/app_context.h"
#include "support/prompter.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace admin {

VotingPage::VotingPage(core::AppContext &context, QWidget *parent)
    : AdminPage(context, Page::Voting, parent)
    , m_voting(context)
{
    auto *grid = new QGridLayout;
    for (int i = 0; i < VoteOptionCount; ++i) {
        grid->addWidget(new QLabel(QStringLiteral("Vote %1").arg(i + 1), this), i, 0);
        bars[i] = new QProgressBar(this);
        bars[i]->setRange(0, 300);
        bars[i]->setValue(0);
        bars[i]->setTextVisible(false);
        grid->addWidget(bars[i], i, 1);
        countLabels[i] = new QLabel(QStringLiteral("XX"), this);
        grid->addWidget(countLabels[i], i, 2);
    }
    maximum = new QSpinBox(this);
    maximum->setRange(1, 1000000);
    maximum->setValue(300);
    auto *maximumRow = new QHBoxLayout;
    maximumRow->addWidget(new QLabel(QStringLiteral("Max of Progressbar"), this));
    maximumRow->addWidget(maximum);
    maximumRow->addStretch();

    auto *mode = new QGroupBox(QStringLiteral("Select Mode"), this);
    onServer = new QRadioButton(QStringLiteral("On Server"), mode);
    localFolder = new QRadioButton(QStringLiteral("Local Folder"), mode);
    onServer->setChecked(true);
    auto *modeLayout = new QVBoxLayout(mode);
    modeLayout->addWidget(onServer);
    modeLayout->addWidget(localFolder);

    serverLoad = new QPushButton(QStringLiteral("Server Load direct"), this);
    loadFolder = new QPushButton(QStringLiteral("Load Local Vote Folder"), this);
    deleteAll = new QPushButton(QStringLiteral("Delete ALL Votings on SERVER"), this);
    deleteAll->setEnabled(false); // until a server load
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(mode);
    buttons->addWidget(serverLoad);
    buttons->addWidget(loadFolder);
    buttons->addWidget(deleteAll);
    buttons->addStretch();

    memo = new QPlainTextEdit(this);
    memo->setReadOnly(true);

    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addLayout(grid);
    left->addLayout(maximumRow);
    top->addLayout(left, 1);
    top->addLayout(buttons);
    pageLayout()->addLayout(top);
    pageLayout()->addWidget(memo, 1);

    connect(maximum, &QSpinBox::valueChanged, this, [this](int value) {
        for (QProgressBar *bar : bars)
            bar->setMaximum(value);
    });
    connect(onServer, &QRadioButton::toggled, this, &VotingPage::modeChanged);
    connect(serverLoad, &QPushButton::clicked, this, &VotingPage::ServerLoadDirect);
    connect(loadFolder, &QPushButton::clicked, this, &VotingPage::LoadLocalVoteFolder);
    connect(deleteAll, &QPushButton::clicked, this, &VotingPage::DeleteAllVotings);
    connect(&m_voting, &Voting::serverLoaded, this, [this](bool ok) {
        serverLoad->setEnabled(onServer->isChecked());
        if (!ok) {
            m_context.log.requestShow();
            return;
        }
        deleteAll->setEnabled(true);
        LoadLocalVoteFolder();
    });
    connect(&m_voting, &Voting::serverVotesDeleted, this, [this](int) {
        deleteAll->setEnabled(onServer->isChecked());
        m_context.prompter.message(QStringLiteral("OK, deleted"));
    });
}

void VotingPage::modeChanged()
{
    const bool server = onServer->isChecked();
    serverLoad->setEnabled(server && !m_voting.busy());
    if (!server)
        deleteAll->setEnabled(false);
}

void VotingPage::LoadLocalVoteFolder()
{
    QString folder;
    if (localFolder->isChecked()) {
        folder = m_context.prompter.chooseFolder(
            QStringLiteral("Bitte ein Verzeichnis auswählen"), QCoreApplication::applicationDirPath());
        if (folder.isEmpty())
            return;
    } else {
        folder = m_voting.directFolder();
    }
    m_voting.CountFolder(folder);
    showTally();
    m_context.prompter.message(QStringLiteral("ok"));
}

void VotingPage::ServerLoadDirect()
{
    onServer->setChecked(true);
    if (m_voting.LoadFromServer())
        serverLoad->setEnabled(false);
}

void VotingPage::DeleteAllVotings()
{
    if (m_voting.DeleteServerVotes())
        deleteAll->setEnabled(false);
}

void VotingPage::showTally()
{
    const VoteTally &tally = m_voting.tally();
    for (int i = 0; i < VoteOptionCount; ++i) {
        bars[i]->setValue(qMin(tally.counts[i], bars[i]->maximum()));
        countLabels[i]->setText(QString::number(tally.counts[i]));
    }
    memo->setPlainText(tally.texts.join(QLatin1Char('\n')));
}

} // namespace admin
