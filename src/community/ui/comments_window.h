#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace core {
struct AppContext;
}

namespace community {

class Comments;

// What the comments window reaches of the other windows; unset ones are skipped.
struct CommentsWindowHooks
{
    std::function<void(bool enabled)> setMainWindowEnabled;
    // The language chosen in the settings window; empty when none is.
    std::function<QString()> chosenLanguage;
    // The main window's description box: editable with the given text, or back to showing the
    // selected mod's details.
    std::function<void(const QStringList &text)> editDescription;
    std::function<void()> endDescriptionEdit;
    std::function<QStringList()> descriptionText;
};

// A mod's comments (TForm18). Administrators edit the comments and the mod's description and
// save both with "ADMIN SAVE"; "Send " adds one comment.
class CommentsWindow : public QWidget
{
    Q_OBJECT
public:
    CommentsWindow(core::AppContext &context, QWidget *parent = nullptr);

    void setLogic(Comments *comments, CommentsWindowHooks hooks);

    // The main window shows another mod: while this window shows, it follows.
    void followMod(const QString &modNumber, const QString &entryText);
    // The administrator's double click on the description: edit mode on that mod.
    void editMod(const QString &modNumber);

    void adminSave();
    void send();

    bool editing() const { return m_editing; }
    QString modNumber() const { return m_modNumber; }

    QPlainTextEdit *memo, *yourText;
    QPushButton *sendButton, *adminSaveButton;
    QCheckBox *stayOnTop;
    QTimer *sendTimer; // 30 s after a comment was sent

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void loadComments();
    void showComments(const QStringList &lines);
    void setEditing(bool editing);

    core::AppContext &m_context;
    Comments *m_comments = nullptr;
    CommentsWindowHooks m_hooks;
    QString m_modNumber;
    bool m_editing = false;
};
using TForm18 = CommentsWindow;

} // namespace community
