/*
 * Lists the jobs and shows the chosen one's description and requirements, acting as the view of a
 * JobsBoard. Opening the window with an empty list starts a timer, the timer starts the load, and
 * the board answers through setJobNames. Selecting a name asks the board, which fills the two
 * memos through showDescription and showRequirements.
 */
#include "community/ui/jobs_window.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace community {

const QString JobsWindow::Loading = QStringLiteral("loading...");

JobsWindow::JobsWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("TForm8"));
    setWindowTitle(QStringLiteral("Jobs"));
    resize(460, 560);
    auto *recruiting = new QLabel(QStringLiteral("Varnok is made by volunteers. If you would like to help with one "
                                                 "of the jobs below, get in touch with us on Discord."),
        this);
    recruiting->setWordWrap(true);
    jobList = new QListWidget(this);
    description = new QPlainTextEdit(this);
    description->setReadOnly(true);
    requirements = new QPlainTextEdit(this);
    requirements->setReadOnly(true);
    discordButton = new QPushButton(QStringLiteral("Discord"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(recruiting);
    layout->addWidget(new QLabel(QStringLiteral("available Jobs"), this));
    layout->addWidget(jobList);
    layout->addWidget(new QLabel(QStringLiteral("Job Description"), this));
    layout->addWidget(description);
    layout->addWidget(new QLabel(QStringLiteral("requirements"), this));
    layout->addWidget(requirements);
    layout->addWidget(discordButton);

    loadTimer = new QTimer(this);
    loadTimer->setInterval(1000);
    connect(loadTimer, &QTimer::timeout, this, &JobsWindow::startLoading);
    // Can fire for the placeholder entry and for a cleared selection too; ChooseJob ignores names
    // that are not listed jobs.
    connect(jobList, &QListWidget::currentTextChanged, this, [this](const QString &name) {
        if (m_board)
            m_board->ChooseJob(name);
    });
    connect(discordButton, &QPushButton::clicked, this, [this] {
        if (m_board)
            m_board->OpenDiscord();
    });
}

void JobsWindow::setBoard(JobsBoard *board)
{
    // The board is used at once, so it must not be null. The link runs both ways, and the window
    // does not own the board.
    m_board = board;
    board->setView(this);
}

void JobsWindow::openFromWelcome()
{
    show();
    raise();
    // The placeholder counts as an entry, so reopening the window while a load runs does not start
    // the timer again.
    if (jobList->count() == 0)
        loadTimer->start();
}

void JobsWindow::startLoading()
{
    // A QTimer repeats by default, so it is stopped here to load once per start.
    loadTimer->stop();
    jobList->clear();
    jobList->addItem(Loading);
    // Paints the placeholder right away instead of waiting for the event loop.
    jobList->repaint();
    if (m_board)
        m_board->LoadJobs();
}

void JobsWindow::setJobNames(const QStringList &names)
{
    jobList->clear();
    jobList->addItems(names);
}

void JobsWindow::showDescription(const QStringList &lines)
{
    description->setPlainText(lines.join(QLatin1Char('\n')));
}

void JobsWindow::showRequirements(const QStringList &lines)
{
    requirements->setPlainText(lines.join(QLatin1Char('\n')));
}

} // namespace community
