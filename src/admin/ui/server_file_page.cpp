#include "admin/ui/server_file_page.h"

#include "admin/ui/console_controls.h"
#include "core/app_context.h"
#include "core/server_config.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/ui/choice_group.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace admin {

namespace {

constexpr int FreeForAll = 0, NeedsPassword = 1; // RadioGroup4

} // namespace

ServerFilePage::ServerFilePage(core::AppContext &context, QWidget *parent)
    : AdminPage(context, Page::ServerFile, parent)
{
    auto edit = [this](const char *name) { return named(new QLineEdit(this), name); };
    Edit27 = edit("Edit27");
    Edit15 = edit("Edit15");
    Edit16 = edit("Edit16");
    Edit17 = edit("Edit17");
    Edit18 = edit("Edit18");
    Edit18->setEchoMode(QLineEdit::Password);
    Edit19 = edit("Edit19");
    Edit22 = edit("Edit22");
    Edit20 = edit("Edit20");
    Edit20->setEchoMode(QLineEdit::Password);
    Edit20->setText(context.builtin.adminPasswordPlaceholder);
    Edit26 = edit("Edit26");
    RadioGroup4 = new support::ChoiceGroup(QStringLiteral("RadioGroup4"), this);
    RadioGroup4->setTitle(QStringLiteral("User Password?"));
    RadioGroup4->setItems({QStringLiteral("Free 4 All"), QStringLiteral("User need a Password")}, FreeForAll);
    Button18 = consoleButton(this, "Button18", QStringLiteral("?"));
    Button11 = consoleButton(this, "Button11", QStringLiteral("Create Server Config File"));
    Memo7 = named(new QPlainTextEdit(this), "Memo7");
    Memo7->setReadOnly(true);
    Memo7->setPlainText(ServerFileInstructions().join(QLatin1Char('\n')));
    protectionChosen(FreeForAll);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("A Nickname for your Server (Example: Kettenhund Mods)"), Edit27);
    fields->addRow(QStringLiteral("FTP Host IP/SERVER"), Edit15);
    fields->addRow(QStringLiteral("FTP Port"), Edit16);
    fields->addRow(QStringLiteral("FTP Username"), Edit17);
    fields->addRow(QStringLiteral("FTP Password"), Edit18);
    fields->addRow(QStringLiteral("FTP Server Directory"), Edit19);
    fields->addRow(RadioGroup4, Edit22);
    auto *adminCaption = new QLabel(
        QStringLiteral("Admin Password (With this Password you can add/delete Mods)\nSo do NOT share this."), this);
    fields->addRow(adminCaption, Edit20);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(Edit26, 1);
    folderRow->addWidget(Button18);
    fields->addRow(QStringLiteral("Install Folder NAME"), folderRow);
    fields->addRow(Button11);
    auto *layout = new QHBoxLayout;
    layout->addLayout(fields, 3);
    layout->addWidget(Memo7, 2);
    pageLayout()->addLayout(layout);

    connect(RadioGroup4, &support::ChoiceGroup::choiceClicked, this, &ServerFilePage::protectionChosen);
    // The folder name is lower case, as the generator's example shows.
    connect(Edit26, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text != text.toLower()) {
            const int cursor = Edit26->cursorPosition();
            Edit26->setText(text.toLower());
            Edit26->setCursorPosition(cursor);
        }
    });
    connect(Button18, &QPushButton::clicked, this, [this] { m_context.prompter.message(InstallFolderHelp()); });
    connect(Button11, &QPushButton::clicked, this, &ServerFilePage::createFile);
}

void ServerFilePage::protectionChosen(int position)
{
    const bool needsPassword = position == NeedsPassword;
    Edit22->setVisible(needsPassword);
    Edit22->setEnabled(needsPassword);
    if (!needsPassword)
        Edit22->setText(QString::fromLatin1(core::ServerUnprotected));
}

ServerConfigForm ServerFilePage::form() const
{
    ServerConfigForm form;
    form.nickName = Edit27->text();
    form.host = Edit15->text();
    form.port = Edit16->text();
    form.user = Edit17->text();
    form.password = Edit18->text();
    form.serverFolder = Edit19->text();
    form.userNeedsPassword = RadioGroup4->itemIndex() == NeedsPassword;
    form.serverPassword = Edit22->text();
    form.adminPassword = Edit20->text();
    form.installFolder = Edit26->text();
    return form;
}

void ServerFilePage::createFile()
{
    const GeneratedServerConfig made
        = GenerateServerConfig(form(), m_context.builtin.adminPasswordPlaceholder, m_context.DataDir);
    if (!made.refusal.isEmpty()) {
        m_context.prompter.message(made.refusal);
        return;
    }
    QString path = m_context.prompter.saveFileAs(
        QStringLiteral("Create Server Config File"), QStringLiteral("*.gcf"), QStringLiteral("default"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".gcf");
    try {
        SaveServerConfigFile(made.lines, path);
    } catch (const support::Error &e) {
        m_context.prompter.message(e.text(), support::Prompter::Kind::Error);
        return;
    }
    m_context.prompter.message(QStringLiteral("ok saved (") + QDir::toNativeSeparators(path) + QStringLiteral(")"));
}

} // namespace admin
