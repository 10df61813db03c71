/*
 * Builds the console page on which an admin writes the start message, chooses whether it blocks
 * the start, and manages its picture and the ready sound. Buttons and clickable status lines pass
 * the entered values to a StartMessageEditor, whose signals bring back the message status and the
 * picture file to show. The page itself stores no server state beyond what its widgets display.
 * The editor has the page as parent, must exist before the signals are connected, and is ended in
 * the destructor.
 */
#include "admin/ui/server_message_page.h"

#include "admin/start_message_editor.h"
#include "admin/ui/console_controls.h"
#include "core/app_context.h"
#include "library/ui/picture_view.h"
#include "support/prompter.h"
#include "support/ui/choice_group.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace admin {

ServerMessagePage::ServerMessagePage(core::AppContext &context, QWidget *parent)
    : AdminPage(context, Page::ServerMessage, parent)
    , RadioGroup5(new support::ChoiceGroup(QStringLiteral("RadioGroup5"), this))
    , Memo8(named(new QPlainTextEdit(this), "Memo8"))
    , Memo9(named(new QPlainTextEdit(this), "Memo9"))
    , Button19(consoleButton(this, "Button19", QStringLiteral("Save Message ")))
    , Button20(consoleButton(this, "Button20", QStringLiteral("Remove Message")))
    , Button36(consoleButton(this, "Button36", QStringLiteral("Upload Picture")))
    , Button37(consoleButton(this, "Button37", QStringLiteral("Delete Picture")))
    , Button98(consoleButton(this, "Button98", QStringLiteral("Upload a new \"Server Ready\" MP3")))
    , Label29(statusLine(this, "Label29", QStringLiteral("Check Message STATUS on SERVER: (Click here for refresh)")))
    , Label49(statusLine(this, "Label49", QStringLiteral("Check Picture STATUS on SERVER: (Click here for refresh)")))
    , Label31(named(new QLabel(QStringLiteral("Start of Varnok  allowed: "), this), "Label31"))
    , Image7(new library::PictureView(this))
    , m_editor(new StartMessageEditor(context, this))
{
    RadioGroup5->setTitle(QStringLiteral("Message Options"));
    // The order of the captions matters: the save handler reads index 0 as Allow and the other one
    // as Block. The closing -1 is an index that handler takes as nothing chosen.
    RadioGroup5->setItems({QStringLiteral("Show Message and allow to start Varnok"),
                              QStringLiteral("Show Message and blocking to start VN  (admin can start VN)")},
        -1);
    Memo9->setReadOnly(true);
    Image7->setObjectName(QStringLiteral("Image7"));
    Image7->setMinimumSize(200, 120);

    auto *message = new QGroupBox(QStringLiteral("Message"), this);
    auto *messageLayout = new QVBoxLayout(message);
    messageLayout->addWidget(Memo8);
    // The options across the top (their captions are long), the message, its status and its
    // picture below.
    auto *left = new QVBoxLayout;
    left->addWidget(message, 1);
    left->addWidget(Button19);
    left->addWidget(Button20);
    auto *centre = new QVBoxLayout;
    centre->addWidget(Label29);
    centre->addWidget(Label31);
    centre->addWidget(Memo9, 1);
    centre->addWidget(Button98);
    auto *right = new QVBoxLayout;
    right->addWidget(Label49);
    right->addWidget(Image7, 1);
    right->addWidget(Button36);
    right->addWidget(Button37);
    auto *grid = new QGridLayout;
    grid->addWidget(RadioGroup5, 0, 0, 1, 3);
    grid->addLayout(left, 1, 0);
    grid->addLayout(centre, 1, 1);
    grid->addLayout(right, 1, 2);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    pageLayout()->addLayout(grid);

    // Having chosen neither option is passed on as such and not turned into Allow: index -1 leaves
    // the optional empty, 0 gives Allow and 1 gives Block.
    connect(Button19, &QPushButton::clicked, this, [this] {
        std::optional<StartMessageOption> option;
        if (RadioGroup5->itemIndex() >= 0)
            option = RadioGroup5->itemIndex() == 0 ? StartMessageOption::Allow : StartMessageOption::Block;
        m_editor->SaveMessage(option, Memo8->toPlainText());
    });
    connect(Button20, &QPushButton::clicked, m_editor, &StartMessageEditor::RemoveMessage);
    connect(Label29, &StatusLine::clicked, m_editor, &StartMessageEditor::CheckMessage);
    // The reported text goes into the read-only Memo9, so a refresh leaves the draft in Memo8 as
    // typed.
    connect(m_editor, &StartMessageEditor::messageStatus, this, [this](const StartMessageStatus &status) {
        Memo9->setPlainText(status.text);
        Label31->setText(status.allowed);
    });
    // The dialog's result goes straight to the editor; the page does no check of its own for a
    // dialog closed without a choice.
    connect(Button36, &QPushButton::clicked, this, [this] {
        m_editor->UploadPicture(m_context.prompter.openFile(
            QStringLiteral("Upload Picture"), QStringLiteral("Pictures|*.jpg;*.png")));
    });
    connect(Button37, &QPushButton::clicked, m_editor, &StartMessageEditor::DeletePicture);
    connect(Label49, &StatusLine::clicked, m_editor, &StartMessageEditor::CheckPicture);
    // An empty name is never given to load, and a file that fails to load clears the view as well,
    // so the previous picture does not stay up as if it were current.
    connect(m_editor, &StartMessageEditor::pictureChanged, this, [this](const QString &file) {
        if (file.isEmpty() || !Image7->load(file))
            Image7->clear();
    });
    connect(Button98, &QPushButton::clicked, this, [this] {
        m_editor->UploadReadySound(m_context.prompter.openFile(
            QStringLiteral("Upload a new \"Server Ready\" MP3"), QStringLiteral("MP3|*.mp3")));
    });
    // Each widget listed here starts an editor action. The draft and the options are left out, so
    // they are not locked with the rest.
    disableWhileBusy(m_editor, {Button19, Button20, Button36, Button37, Button98, Label29, Label49});
}

ServerMessagePage::~ServerMessagePage()
{
    // The editor is a child object and would be deleted only in the QObject base destructor, after
    // this class's part is gone, so it is ended here while the page is still whole.
    endTool(m_editor);
}

} // namespace admin
