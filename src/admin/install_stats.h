#pragma once

#include "admin/console_action.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace core {
struct AppContext;
}

namespace admin {

// "Make Result List -->": one line per distinct value, "<count> x Installed ModNr:<value>", the
// counts padded with leading zeros to the widest count (three digits at least), so that the
// sorted list orders by count and then by value. One pass over the lines.
QStringList InstallStatResults(const QStringList &lines);

// The "STAT" page's server work on the console's connection.
class InstallStats : public ConsoleAction
{
    Q_OBJECT
public:
    explicit InstallStats(core::AppContext &context, QObject *parent = nullptr);
    ~InstallStats() override;

    // "Load Stat from Server": Statcomplete.txt into Admin/statdl.txt; loaded follows (empty
    // after "No Stat File on Server found (Statcomplete.txt)").
    void Load();
    // "! Delete on Server !": the file leaves the server when present (errors ignored); "Deleted".
    void DeleteOnServer();
    // "Save Results" into a chosen file; false (with the reason shown) when it cannot be written.
    bool SaveResults(const QStringList &results, const QString &file);

signals:
    void loaded(const QStringList &lines);

private:
};

} // namespace admin
