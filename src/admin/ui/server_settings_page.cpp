/*
 * Shows the server settings list as one form and writes it back, next to the buttons for the game
 * settings file and the server replay. Each line edit is registered in m_fields under its line
 * number, and that map drives both directions: setServerSettings fills the fields from the lines,
 * values collects them again for save. The category columns and the race version do not go through
 * the map and are handled beside it. When the editor reports a save, its lines come back through
 * setServerSettings, so the form then shows what was saved. The program version field stays locked
 * until it has been clicked often enough.
 */
#include "admin/ui/server_settings_page.h"

#include "admin/ui/console_controls.h"
#include "core/app_context.h"
#include "core/server_settings.h"
#include "support/prompter.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace admin {

namespace {

constexpr int ClicksToEdit = 10; // the program version field is edited only on purpose

const QString WebAddressHint = QStringLiteral("https://...");

} // namespace

ServerSettingsPage::ServerSettingsPage(core::AppContext &context, QWidget *parent)
    : AdminPage(context, Page::ServerSettings, parent)
    , m_editor(new ServerSettingsEditor(context, this))
{
    // buildControls connects buttons directly to m_editor and creates gameSettingsStatus, so it
    // has to run after the editor exists and before the connections below.
    buildControls();
    connect(m_editor, &ServerSettingsEditor::saved, this, &ServerSettingsPage::setServerSettings);
    connect(m_editor, &ServerSettingsEditor::gameSettingsStatus, gameSettingsStatus, &QLabel::setText);
    disableWhileBusy(
        m_editor, {saveButton, uploadGameSettings, deleteGameSettings, gameSettingsStatus, uploadReplay, deleteReplay});
}

ServerSettingsPage::~ServerSettingsPage()
{
    // Done here because the editor, a child of the page, would otherwise live on into the base
    // destructors, when the fields' map and the settings list are already destroyed.
    endTool(m_editor);
}

void ServerSettingsPage::buildControls()
{
    // Creates a line edit and files it under its settings line. Registering is all a new field
    // needs to be loaded and saved; a line number used twice would leave only the later field in
    // the map.
    auto edit = [this](const char *name, int line, const QString &hint = {}) {
        auto *field = named(new QLineEdit(this), name);
        field->setPlaceholderText(hint);
        field->setToolTip(hint);
        m_fields[line] = field;
        return field;
    };
    Edit8 = edit("Edit8", core::ProgramVersionLine);
    Edit8->setReadOnly(true);
    // The filter counts the presses that unlock the field; see eventFilter.
    Edit8->installEventFilter(this);
    Edit10 = edit("Edit10", core::GameVersionLine);
    Edit11 = edit("Edit11", core::ModNumberCounterLine);
    ComboBox2 = named(new QComboBox(this), "ComboBox2");
    // The texts run from 1 to 10, so index 3 stands for "4". Loading therefore looks for the text
    // and saving reads the text, never the index.
    for (int columns = 1; columns <= 10; ++columns)
        ComboBox2->addItem(QString::number(columns));
    Edit14 = edit("Edit14", core::DonationLinkLine, WebAddressHint);
    Edit21 = edit("Edit21", core::StatusTextLine);
    Edit23 = edit("Edit23", core::StatusLinkLine, WebAddressHint + QStringLiteral(" leave blank for NONE LINK"));
    Edit24 = edit("Edit24", core::ChatCaptionLine);
    // Hidden but still in m_fields, so its text is loaded and written back unchanged with the
    // others.
    Edit24->hide();
    Edit25 = edit("Edit25", core::DiscordLinkLine);
    Edit63 = edit("Edit63", core::AfterInstallLinkLine, WebAddressHint);
    Edit66 = edit("Edit66", core::PromotionModLine);
    Edit73 = edit("Edit73", core::BlockedHomepageLine);
    Edit74 = edit("Edit74", core::BlockedDiscordLine);
    Edit28 = edit("Edit28", core::DonationAmountLine);
    Edit75 = edit("Edit75", core::DonationPageLine);
    Button14 = consoleButton(this, "Button14", QStringLiteral("???"));
    saveButton = consoleButton(this, "SaveSettings", QStringLiteral("Save"));

    // The fields in the file's order, each under its caption.
    const QList<std::pair<QString, QWidget *>> rows = {
        {QStringLiteral("Varnok Version (enter here the Main.Caption of the lattest exe) "), Edit8},
        {QStringLiteral("World of Tanks Game Version"), Edit10},
        {QStringLiteral("Mod ID count"), Edit11},
        {QStringLiteral("Categories Colums"), ComboBox2},
        {QStringLiteral("Donation Link"), Edit14},
        {QStringLiteral("StatusBar Text"), Edit21},
        {QStringLiteral("StatusBar Link"), Edit23},
        {QStringLiteral("Link NAME for the MAIN MENU (Leave blank for remove the Chat Button)"), Edit24},
        {QStringLiteral("Discrod Button Link"), Edit25},
        {QStringLiteral("Link OPENING AFTER INSTALL (leave blank for disable)"), Edit63},
        {QStringLiteral("FORCE Install Promo Mods (leave blank for NONE or write Mod ID)"), Edit66},
        {QStringLiteral("BLOCKED SERVER HOMEPAGE LINK"), Edit73},
        {QStringLiteral("BLOCKED SERVER Discrod LINK"), Edit74},
        {QStringLiteral("Donation Value (E)"), Edit28},
        {QStringLiteral("Donation text LINK"), Edit75},
    };
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(1);
    for (int i = 0; i < rows.size(); ++i) {
        // Eight entries fill one grid column, each taking a caption row and a field row below it.
        // Entry 9, for example, gets column 2 and row 2, with its field in row 3. Grid columns 1
        // and 3 stay empty.
        const int column = (i / 8) * 2, row = (i % 8) * 2;
        auto *caption = new QLabel(rows[i].first, this);
        caption->setWordWrap(true);
        grid->addWidget(caption, row, column);
        if (rows[i].second == Edit8) {
            auto *versionRow = new QHBoxLayout;
            versionRow->addWidget(Edit8, 1);
            versionRow->addWidget(Button14);
            grid->addLayout(versionRow, row + 1, column);
        } else if (rows[i].second == Edit24) {
            // The chat entry's caption is kept as the server has it; the main menu shows "open Chat".
            grid->addWidget(new QLabel(QStringLiteral("open Chat"), this), row + 1, column);
        } else {
            grid->addWidget(rows[i].second, row + 1, column);
        }
    }
    // The last field row in use is 15 (entry 7: caption in 14, field in 15), so the button takes
    // row 16 across both halves. More than sixteen entries would start a third pair of columns
    // beyond this span.
    grid->addWidget(saveButton, 16, 0, 1, 4);

    auto *gameSettings = new QGroupBox(QStringLiteral("modsettings.dat"), this);
    uploadGameSettings = consoleButton(gameSettings, "UploadModSettings", QStringLiteral("Upload / Replace"));
    deleteGameSettings = consoleButton(gameSettings, "DeleteModSettings", QStringLiteral("Delete"));
    gameSettingsStatus
        = statusLine(gameSettings, "ModSettingsStatus", QStringLiteral("Status: (click here for refresh)"));
    auto *gameLayout = new QVBoxLayout(gameSettings);
    gameLayout->addWidget(uploadGameSettings);
    gameLayout->addWidget(deleteGameSettings);
    gameLayout->addWidget(gameSettingsStatus);
    auto *replay = new QGroupBox(QStringLiteral("server.wotreplay"), this);
    uploadReplay = consoleButton(replay, "UploadServerReplay", QStringLiteral("upload new Server Replay"));
    deleteReplay = consoleButton(replay, "DeleteServerReplay", QStringLiteral("Delete ServerReplay"));
    auto *replayLayout = new QVBoxLayout(replay);
    replayLayout->addWidget(uploadReplay);
    replayLayout->addWidget(deleteReplay);
    auto *side = new QVBoxLayout;
    side->addWidget(gameSettings);
    side->addWidget(replay);
    side->addStretch();

    auto *layout = new QHBoxLayout;
    layout->addLayout(grid, 1);
    layout->addLayout(side);
    pageLayout()->addLayout(layout);

    connect(Button14, &QPushButton::clicked, this, [this] {
        m_context.prompter.message(QStringLiteral(
            "This Text must be exactly the same like the Mainform Caption. Change Only after a Varnok EXE Update!"));
    });
    connect(saveButton, &QPushButton::clicked, this, &ServerSettingsPage::save);
    // The game keeps its own modsettings.dat below its application data.
    connect(uploadGameSettings, &QPushButton::clicked, this, [this] {
        // The platform may come without a folders object; the dialog then gets an empty start
        // folder.
        const QString start = m_context.platform.folders
            ? m_context.platform.folders->gameAppData() + QStringLiteral("/Wargaming.net")
            : QString();
        m_editor->UploadGameSettings(m_context.prompter.openFileIn(
            QStringLiteral("modsettings.dat"), QStringLiteral("*.dat and *.wotreplay|*.dat;*.wotreplay"), start));
    });
    connect(deleteGameSettings, &QPushButton::clicked, m_editor, &ServerSettingsEditor::DeleteGameSettings);
    connect(gameSettingsStatus, &StatusLine::clicked, m_editor, &ServerSettingsEditor::CheckGameSettings);
    connect(uploadReplay, &QPushButton::clicked, this, [this] {
        m_editor->UploadServerReplay(m_context.prompter.openFileIn(QStringLiteral("upload new Server Replay"),
            QStringLiteral("Replays|*.wotreplay|All files|*.*"),
            QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)));
    });
    connect(deleteReplay, &QPushButton::clicked, m_editor, &ServerSettingsEditor::DeleteServerReplay);
}

// Replaces the stored lines and every field made from them, so unsaved typing is lost. The stored
// lines matter later as well: values starts from them for whatever the page has no field for.
void ServerSettingsPage::setServerSettings(const QStringList &lines)
{
    m_serverSettings = lines;
    const ServerSettingsValues values = ServerSettingsFromLines(lines);
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        it.value()->setText(values.value(it.key()));
    // findText gives -1 for a text that is not in the list, which leaves the box without a
    // selection. " 4 " is trimmed to "4" and selects index 3, while "12" selects nothing.
    ComboBox2->setCurrentIndex(ComboBox2->findText(values.value(core::CategoryColumnsLine).trimmed()));
    if (m_raceVersion)
        m_raceVersion->setText(values.value(core::RaceModVersionLine));
}

// The field belongs to another page and is held as a bare pointer, so it must be taken back with
// null before it is destroyed. It is filled at once, because the settings may have been set before
// it was handed over; without this it would stay as it was until the next load.
void ServerSettingsPage::setRaceVersionField(QLineEdit *field)
{
    m_raceVersion = field;
    if (m_raceVersion)
        m_raceVersion->setText(ServerSettingsFromLines(m_serverSettings).value(core::RaceModVersionLine));
}

// Starts from the stored lines and lays the current field texts over them, so the result holds
// edits that have not been saved yet.
ServerSettingsValues ServerSettingsPage::values() const
{
    // Lines the page has no field for keep what the start-up read.
    ServerSettingsValues values = ServerSettingsFromLines(m_serverSettings);
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        values[it.key()] = it.value()->text();
    // With nothing selected, as after a server value of "12", the line keeps the text that was
    // read instead of being blanked.
    if (ComboBox2->currentIndex() >= 0)
        values[core::CategoryColumnsLine] = ComboBox2->currentText();
    // Without the field the line is taken out of the map altogether, so the text read earlier is
    // not passed on as if it were a current entry.
    if (m_raceVersion)
        values[core::RaceModVersionLine] = m_raceVersion->text();
    else
        values.remove(core::RaceModVersionLine);
    return values;
}

void ServerSettingsPage::save()
{
    m_editor->Save(values());
}

// Each showing of the console starts locked again with a fresh count, so an unlock does not carry
// over.
void ServerSettingsPage::consoleShown()
{
    m_versionClicks = 0;
    Edit8->setReadOnly(true);
}

bool ServerSettingsPage::eventFilter(QObject *watched, QEvent *event)
{
    // The increment comes last in the condition, so only presses on Edit8 count. With a limit of
    // 10 the first nine leave the field locked and the tenth unlocks it before the field itself
    // sees that press. Qt reports the second press of a double click as a different event type, so
    // quick clicking needs more clicks.
    if (watched == Edit8 && event->type() == QEvent::MouseButtonPress && ++m_versionClicks >= ClicksToEdit)
        Edit8->setReadOnly(false);
    // The press is passed on, so the field still takes focus and places its cursor.
    return AdminPage::eventFilter(watched, event);
}

} // namespace admin
