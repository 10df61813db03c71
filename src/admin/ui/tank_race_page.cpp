#include "admin/ui/tank_race_page.h"

#include "admin/media_archives.h"
#include "admin/ui/console_controls.h"
#include "core/app_context.h"
#include "support/prompter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace admin {

TankRacePage::TankRacePage(core::AppContext &context, QWidget *parent)
    : AdminPage(context, Page::TankRace, parent)
    , adminraceversion(named(new QLineEdit(this), "adminraceversion"))
    , uploadRace(consoleButton(this, "UploadRace", QStringLiteral("upload new race.zip")))
    , deleteRace(consoleButton(this, "DeleteRace", QStringLiteral("Delete race.zip on Server")))
    , instructions(named(new QPlainTextEdit(this), "RaceInstructions"))
    , m_archives(new MediaArchives(context, this))
{
    // The archive stays until a new one replaces it: deleting it has no action.
    deleteRace->setEnabled(false);
    instructions->setReadOnly(true);
    instructions->setPlainText(QStringLiteral("race.zip holds:\n"
                                              "res_mods\\version.txt\n"
                                              "res_mods\\<game version>\\ with the content of the race mod"));
    QVBoxLayout *layout = pageLayout();
    layout->addWidget(new QLabel(
        QStringLiteral("Race Version! (must be the same like the RACEMOD FILE res_mods\\version.txt"), this));
    layout->addWidget(adminraceversion);
    layout->addWidget(uploadRace);
    layout->addWidget(deleteRace);
    layout->addWidget(instructions, 1);
    connect(uploadRace, &QPushButton::clicked, this, [this] {
        m_archives->UploadRaceArchive(m_context.prompter.openFileIn(QStringLiteral("upload new race.zip"),
            QStringLiteral("ZIP|*.zip"), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)));
    });
    disableWhileBusy(m_archives, {uploadRace});
}

TankRacePage::~TankRacePage()
{
    endTool(m_archives);
}

} // namespace admin
