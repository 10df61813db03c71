#pragma once

#include "community/jobs.h"

#include <QWidget>

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace community {

// The jobs board (TForm8): the operator's open jobs, each with its description and requirements.
class JobsWindow : public QWidget, public JobsView
{
    Q_OBJECT
public:
    static const QString Loading; // "loading..."

    explicit JobsWindow(QWidget *parent = nullptr);

    void setBoard(JobsBoard *board);

    // The welcome window's "Jobs": shows the window and, while its list is empty, starts the
    // loading timer.
    void openFromWelcome();

    QListWidget *jobList;
    QPlainTextEdit *description, *requirements;
    QPushButton *discordButton;
    QTimer *loadTimer; // one second

    void setJobNames(const QStringList &names) override;
    void showDescription(const QStringList &lines) override;
    void showRequirements(const QStringList &lines) override;

private:
    void startLoading();

    JobsBoard *m_board = nullptr;
};
using TForm8 = JobsWindow;

} // namespace community
