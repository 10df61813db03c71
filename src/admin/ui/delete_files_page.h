#pragma once

#include "admin/ui/admin_page.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace admin {

class CleanUpLists;

// "Delete Files on UserPC": files and old game-version folders that every player's program
// deletes. The lists' server work is CleanUpLists'.
class DeleteFilesOnUserPcPage : public AdminPage
{
    Q_OBJECT
public:
    explicit DeleteFilesOnUserPcPage(core::AppContext &context, QWidget *parent = nullptr);
    ~DeleteFilesOnUserPcPage() override;

    CleanUpLists &lists() { return *m_lists; }

    QPushButton *Button80; // "Load Lists from Server"
    QListWidget *ListBox14; // the version list
    QLineEdit *Edit72;
    QPushButton *Button90; // "Add Version"
    QPushButton *Button91; // "Remove selected"
    QPlainTextEdit *Memo20; // the file list
    QPlainTextEdit *Memo21; // the instructions
    QPushButton *Button81; // "OK Save"

private:
    void showVersions(const QStringList &versions);
    void refreshButtons();

    CleanUpLists *m_lists;
    bool m_loaded = false;
};

} // namespace admin
