#pragma once

#include "maintenance/bug_report.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace core {
struct AppContext;
}

namespace maintenance {

// The bug report window: the player's name, a problem category, a description and up to ten
// files go to the server's administrator as a support ticket.
class BugReportWindow : public QWidget, public BugReportView
{
    Q_OBJECT
public:
    explicit BugReportWindow(core::AppContext &context, QWidget *parent = nullptr);

    BugReport &bugReport() { return m_report; }
    BugReportForm form() const;

    QLabel *line1, *line2, *line3;
    QLabel *nameLabel, *categoryLabel, *descriptionLabel;
    QLineEdit *nameEdit;
    QComboBox *categoryBox;
    QPlainTextEdit *descriptionEdit;
    QListWidget *attachmentList; // the attached files' paths
    QPushButton *addButton, *removeButton, *sendButton;

    void setTicketName(const QString &name) override;
    void dropDownCategories() override;
    void setSending(bool sending) override;
    void sent() override;

signals:
    // Shown or closed: the main window's progress bar starts again from 0.
    void progressResetRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void addAttachment();
    void removeAttachment();
    void bindTexts();

    core::AppContext &m_context;
    BugReport m_report;
};
using TForm9 = BugReportWindow;

} // namespace maintenance
