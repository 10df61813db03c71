/*
 * Manages the MAP.zip preview archive on the server with a status line, two buttons and a fixed
 * help text. The controls start actions in a MediaArchives object, which reports back through its
 * previewStatus signal into the status line. The page keeps no state of the archive itself.
 */
#include "admin/ui/media_zip_page.h"

#include "admin/media_archives.h"
#include "admin/ui/console_controls.h"
#include "core/app_context.h"
#include "support/prompter.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace admin {

MediaZipPage::MediaZipPage(core::AppContext &context, QWidget *parent)
    : AdminPage(context, Page::MediaZip, parent)
    , status(statusLine(this, "MapStatus", QStringLiteral("Check Status (Click HERE)")))
    , upload(consoleButton(this, "UploadMap", QStringLiteral("Upload new MAP.zip")))
    , remove(consoleButton(this, "DeleteMap", QStringLiteral("Delete MAP.zip (Disable this Function)")))
    , instructions(named(new QPlainTextEdit(this), "MapInstructions"))
    , m_archives(new MediaArchives(context, this))
{
    instructions->setReadOnly(true);
    instructions->setPlainText(QStringLiteral("MAP.zip holds the preview media of the mods:\n"
                                              "pictures under IMG/ (XVM pictures under IMG/XVM/)\n"
                                              "sounds as IMG/<mod number>.mp3\n"
                                              "texts under TXT/"));
    QVBoxLayout *layout = pageLayout();
    layout->addWidget(status);
    layout->addWidget(upload);
    layout->addWidget(remove);
    layout->addWidget(instructions, 1);
    // The status line is both button and display: a click starts the check, and the answer
    // replaces its text.
    connect(status, &StatusLine::clicked, m_archives, &MediaArchives::CheckPreviewArchive);
    connect(m_archives, &MediaArchives::previewStatus, status, &QLabel::setText);
    // The file dialog runs first, and its answer goes on as it is; this page does not look at the
    // path.
    connect(upload, &QPushButton::clicked, this, [this] {
        m_archives->UploadPreviewArchive(
            m_context.prompter.openFile(QStringLiteral("Upload new MAP.zip"), QStringLiteral("ZIP|*.zip")));
    });
    connect(remove, &QPushButton::clicked, m_archives, &MediaArchives::DeletePreviewArchive);
    // The status line is in the list too, because a click on it starts work in the same
    // MediaArchives as the buttons.
    disableWhileBusy(m_archives, {status, upload, remove});
}

MediaZipPage::~MediaZipPage()
{
    // Called here while the page's own controls still exist, before QWidget deletes its children.
    endTool(m_archives);
}

} // namespace admin
