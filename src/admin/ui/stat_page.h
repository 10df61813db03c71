#pragma once

#include "admin/ui/admin_page.h"

class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace admin {

class InstallStats;

// "STAT": how often each mod was installed. The counting and the server work are InstallStats'.
class StatPage : public AdminPage
{
    Q_OBJECT
public:
    explicit StatPage(core::AppContext &context, QWidget *parent = nullptr);
    ~StatPage() override;

    InstallStats &stats() { return *m_stats; }

    QPushButton *Button59; // "Load Stat from Server"
    QPlainTextEdit *Memo15; // the raw list
    QPushButton *Button58; // "Make Result List -->"
    QListWidget *ListBox9; // the results
    QPushButton *Button60; // "Save Results"
    QPushButton *Button61; // "! Delete on Server !"

private:
    void makeResults();
    QStringList results() const;

    InstallStats *m_stats;
};

} // namespace admin
