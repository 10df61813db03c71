#pragma once

#include "admin/user_upload_review.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace core {
struct AppContext;
}

namespace admin {

// "User Uploads" (TForm5): the waiting skin proposals, one at a time with its fields and
// pictures, to try, reject or publish. The work lives in UserUploadReview.
class UserUploadReviewWindow : public QWidget
{
    Q_OBJECT
public:
    explicit UserUploadReviewWindow(core::AppContext &context, QWidget *parent = nullptr);

    UserUploadReview &logic() { return m_logic; }
    AcceptForm acceptForm() const;

    QListWidget *proposalList; // ListBox1
    QComboBox *countryBox, *typeBox, *tankBox; // ComboBox1 to ComboBox3
    QLineEdit *fileEdit, *nameEdit, *authorEdit, *authorUrlEdit; // Edit1 to Edit4
    std::array<QLabel *, 3> pictures; // Image1 to Image3
    QPushButton *openButton, *installButton, *rejectButton, *acceptButton; // Button3, Button4, Button2, Button1
    QCheckBox *cleanModsFolder, *deleteCopy; // CheckBox1, CheckBox2

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showProposals(const QStringList &files);
    void showProposal(const Proposal &proposal);
    void removeProposal(const QString &file);
    void setProposalButtons(bool enabled);
    void clearProposal();

    core::AppContext &m_context;
    UserUploadReview m_logic;
};

using TForm5 = UserUploadReviewWindow;

} // namespace admin
