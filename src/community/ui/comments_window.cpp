/*
 * Shows one mod's comments, with a box for sending a new one and an edit mode for administrators.
 * The current mod number and the editing flag decide what the methods act on: followMod and
 * editMod set the number and load the comments, and send and adminSave write for that number.
 * Files and server are left to Comments and other windows are reached through the hooks, so
 * setLogic has to come before comments can be loaded or written. Loading, sending and saving are
 * direct calls that return only when done.
 */
#include "community/ui/comments_window.h"

#include "community/comments.h"
#include "core/app_context.h"
#include "support/error.h"
#include "support/prompter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace community {

CommentsWindow::CommentsWindow(core::AppContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window) // a task-bar button of its own
    , m_context(context)
{
    setObjectName(QStringLiteral("TForm18"));
    resize(480, 520);
    memo = new QPlainTextEdit(this);
    memo->setReadOnly(true);
    yourText = new QPlainTextEdit(YourTextPlaceholder, this);
    yourText->setMaximumHeight(90);
    sendButton = new QPushButton(QStringLiteral("Send "), this);
    adminSaveButton = new QPushButton(QStringLiteral("ADMIN SAVE"), this);
    adminSaveButton->hide();
    stayOnTop = new QCheckBox(QStringLiteral("Stay on top"), this);
    sendTimer = new QTimer(this);
    sendTimer->setInterval(30000);
    sendTimer->setSingleShot(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(stayOnTop);
    buttons->addStretch();
    buttons->addWidget(adminSaveButton);
    buttons->addWidget(sendButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("User Comments:"), this));
    layout->addWidget(memo);
    layout->addWidget(yourText);
    layout->addLayout(buttons);

    // setPlainText emits textChanged again, so this slot runs a second time inside itself; by then
    // the text is 400 characters long and the test fails, which ends it. A pasted text of 450
    // characters keeps its first 400.
    connect(yourText, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = yourText->toPlainText();
        if (text.size() > MaxCommentLength) {
            yourText->setPlainText(text.left(MaxCommentLength));
            yourText->moveCursor(QTextCursor::End);
        }
    });
    connect(sendButton, &QPushButton::clicked, this, &CommentsWindow::send);
    connect(adminSaveButton, &QPushButton::clicked, this, &CommentsWindow::adminSave);
    // The pause may end during an edit, when the button has to stay off; setEditing turns it on
    // afterwards.
    connect(sendTimer, &QTimer::timeout, this, [this] { sendButton->setEnabled(!m_editing); });
    connect(stayOnTop, &QCheckBox::toggled, this, [this](bool on) {
        // Read before the flag changes, because the change hides the window and the answer would
        // be lost.
        const bool visible = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (visible)
            show(); // changing the flags hides the window
    });
}

void CommentsWindow::setLogic(Comments *comments, CommentsWindowHooks hooks)
{
    m_comments = comments;
    m_hooks = std::move(hooks);
}

void CommentsWindow::followMod(const QString &modNumber, const QString &entryText)
{
    if (!isVisible())
        return;
    m_modNumber = modNumber;
    setWindowTitle(entryText);
    loadComments();
    // In edit mode the description box has to change along with the comments, since adminSave
    // writes both under the same mod number.
    if (m_editing && m_hooks.editDescription && m_comments)
        m_hooks.editDescription(m_comments->DescriptionText(modNumber));
}

void CommentsWindow::editMod(const QString &modNumber)
{
    if (!m_comments)
        return;
    m_modNumber = modNumber;
    setEditing(true);
    if (m_hooks.editDescription)
        m_hooks.editDescription(m_comments->DescriptionText(modNumber));
    loadComments();
    show();
    raise();
}

void CommentsWindow::setEditing(bool editing)
{
    m_editing = editing;
    memo->setReadOnly(!editing);
    adminSaveButton->setVisible(editing);
    yourText->setEnabled(!editing);
    // Leaving edit mode does not cut the pause after a comment short: if it ends 10 seconds after
    // sending, the button stays off for the other 20.
    sendButton->setEnabled(!editing && !sendTimer->isActive());
}

void CommentsWindow::loadComments()
{
    if (m_comments)
        showComments(m_comments->LoadComments(m_modNumber));
}

void CommentsWindow::showComments(const QStringList &lines)
{
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    memo->moveCursor(QTextCursor::End);
    memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
}

void CommentsWindow::adminSave()
{
    if (!m_comments || !m_editing)
        return;
    const QString language = m_hooks.chosenLanguage ? m_hooks.chosenLanguage() : QString();
    const QStringList description = m_hooks.descriptionText ? m_hooks.descriptionText() : QStringList();
    try {
        m_comments->AdminSave(m_modNumber, language, description, memo->toPlainText().split(QLatin1Char('\n')));
    } catch (const support::Error &e) {
        m_context.log.LogLine(QStringLiteral("ERROR: Comments not saved: ") + e.text());
        m_context.prompter.message(e.text(), support::Prompter::Kind::Error);
        return;
    }
    m_context.prompter.message(QStringLiteral("OK"));
}

void CommentsWindow::send()
{
    const QString text = yourText->toPlainText();
    if (!m_comments || m_editing || !isSendableComment(text))
        return;
    // The main window stays disabled through the transfer and an error message, and is enabled
    // again below on both outcomes.
    if (m_hooks.setMainWindowEnabled)
        m_hooks.setMainWindowEnabled(false);
    try {
        showComments(m_comments->SendComment(m_modNumber, text, QDate::currentDate()));
        // Reached only when SendComment did not throw: after a failure the text stays in the box
        // and the button stays on for another try.
        sendButton->setEnabled(false);
        sendTimer->start();
        yourText->clear();
    } catch (const support::Error &e) {
        m_context.log.LogLine(QStringLiteral("ERROR: Comment not sent: ") + e.text());
        m_context.prompter.message(e.text(), support::Prompter::Kind::Error);
    }
    if (m_hooks.setMainWindowEnabled)
        m_hooks.setMainWindowEnabled(true);
}

void CommentsWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (m_editing) {
        // Goes before the hook, so editing() is already false when the main window returns to the
        // selected mod's details.
        setEditing(false);
        if (m_hooks.endDescriptionEdit)
            m_hooks.endDescriptionEdit();
    }
    if (m_hooks.setMainWindowEnabled)
        m_hooks.setMainWindowEnabled(true);
}

} // namespace community
