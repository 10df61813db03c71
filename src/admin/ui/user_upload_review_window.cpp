#include "admin/ui/user_upload_review_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace admin {

namespace {

constexpr int PictureWidth = 160;
constexpr int PictureHeight = 110;

} // namespace

UserUploadReviewWindow::UserUploadReviewWindow(core::AppContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_context(context)
    , m_logic(context)
{
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("User Uploads"));
    resize(873, 347);

    proposalList = new QListWidget(this);
    countryBox = new QComboBox(this);
    typeBox = new QComboBox(this);
    tankBox = new QComboBox(this);
    for (QComboBox *box : {countryBox, typeBox, tankBox})
        box->setEditable(true);
    fileEdit = new QLineEdit(this);
    fileEdit->setReadOnly(true);
    nameEdit = new QLineEdit(this);
    authorEdit = new QLineEdit(this);
    authorUrlEdit = new QLineEdit(this);
    openButton = new QPushButton(QStringLiteral("Open File"), this);
    installButton = new QPushButton(QStringLiteral("Install File for testing"), this);
    cleanModsFolder = new QCheckBox(QStringLiteral("clean mods Folder"), this);
    rejectButton = new QPushButton(QStringLiteral("NO Delete"), this);
    acceptButton = new QPushButton(QStringLiteral("OK Accept"), this);
    deleteCopy = new QCheckBox(QStringLiteral("Delete User Upload Copy"), this);
    deleteCopy->setChecked(true);

    auto *fields = new QFormLayout;
    fields->setRowWrapPolicy(QFormLayout::WrapLongRows); // a long label puts its field below it
    fields->addRow(QStringLiteral("Country"), countryBox);
    fields->addRow(QStringLiteral("Typ"), typeBox);
    fields->addRow(QStringLiteral("Tank"), tankBox);
    fields->addRow(QStringLiteral("Uploaded File from the User"), fileEdit);
    fields->addRow(QStringLiteral("Name for Skin (Remove Special Chars)"), nameEdit);
    fields->addRow(QStringLiteral("Author / Uploader"), authorEdit);
    fields->addRow(QStringLiteral("Author URL"), authorUrlEdit);

    auto *pictureRow = new QHBoxLayout;
    for (QLabel *&picture : pictures) {
        picture = new QLabel(this);
        picture->setFixedSize(PictureWidth, PictureHeight);
        picture->setFrameShape(QFrame::Box);
        picture->setAlignment(Qt::AlignCenter);
        pictureRow->addWidget(picture);
    }
    auto *buttons = new QGridLayout;
    buttons->addWidget(openButton, 0, 0);
    buttons->addWidget(installButton, 1, 0);
    buttons->addWidget(cleanModsFolder, 1, 1);
    buttons->addWidget(rejectButton, 2, 0);
    buttons->addWidget(acceptButton, 3, 0);
    buttons->addWidget(deleteCopy, 3, 1);

    auto *right = new QVBoxLayout;
    right->addLayout(pictureRow);
    right->addLayout(buttons);
    right->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(proposalList);
    layout->addLayout(fields, 1);
    layout->addLayout(right);
    setProposalButtons(false);

    connect(proposalList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        clearProposal();
        m_logic.Choose(item->text());
    });
    connect(openButton, &QPushButton::clicked, this, [this] { m_logic.OpenFile(fileEdit->text()); });
    connect(installButton, &QPushButton::clicked, this,
        [this] { m_logic.InstallForTesting(fileEdit->text(), cleanModsFolder->isChecked()); });
    connect(rejectButton, &QPushButton::clicked, this, [this] { m_logic.Reject(fileEdit->text()); });
    connect(acceptButton, &QPushButton::clicked, this, [this] { m_logic.Accept(acceptForm()); });
    connect(&m_logic, &UserUploadReview::proposalsLoaded, this, &UserUploadReviewWindow::showProposals);
    connect(&m_logic, &UserUploadReview::proposalChosen, this, &UserUploadReviewWindow::showProposal);
    connect(&m_logic, &UserUploadReview::proposalRemoved, this, &UserUploadReviewWindow::removeProposal);
    connect(&m_logic, &UserUploadReview::busyChanged, this,
        [this](bool busy) { setCursor(busy ? Qt::BusyCursor : Qt::ArrowCursor); });
}

AcceptForm UserUploadReviewWindow::acceptForm() const
{
    AcceptForm form;
    form.file = fileEdit->text();
    form.country = countryBox->currentText().trimmed();
    form.type = typeBox->currentText().trimmed();
    form.tank = tankBox->currentText().trimmed();
    form.name = nameEdit->text().trimmed();
    form.author = authorEdit->text();
    form.authorUrl = authorUrlEdit->text();
    form.deleteCopy = deleteCopy->isChecked();
    return form;
}

void UserUploadReviewWindow::showProposals(const QStringList &files)
{
    proposalList->clear();
    clearProposal();
    if (files.isEmpty()) {
        proposalList->addItem(QStringLiteral("NO User Uploads"));
        proposalList->setEnabled(false);
        return;
    }
    proposalList->addItems(files);
    proposalList->setEnabled(true);
}

void UserUploadReviewWindow::showProposal(const Proposal &proposal)
{
    countryBox->setCurrentText(proposal.country);
    typeBox->setCurrentText(proposal.type);
    tankBox->setCurrentText(proposal.tank);
    fileEdit->setText(proposal.file);
    nameEdit->setText(proposal.name);
    authorEdit->setText(proposal.author);
    authorUrlEdit->setText(proposal.authorUrl);
    for (int i = 0; i < 3; ++i) {
        if (proposal.pictures[i].isEmpty())
            pictures[i]->clear();
        else
            pictures[i]->setPixmap(
                QPixmap(proposal.pictures[i])
                    .scaled(PictureWidth, PictureHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    setProposalButtons(true);
}

void UserUploadReviewWindow::removeProposal(const QString &file)
{
    const QList<QListWidgetItem *> found = proposalList->findItems(file, Qt::MatchExactly);
    for (QListWidgetItem *item : found)
        delete item;
    if (fileEdit->text() == file)
        clearProposal();
    if (proposalList->count() == 0)
        showProposals({});
}

void UserUploadReviewWindow::setProposalButtons(bool enabled)
{
    for (QPushButton *button : {openButton, installButton, rejectButton, acceptButton})
        button->setEnabled(enabled);
}

void UserUploadReviewWindow::clearProposal()
{
    for (QComboBox *box : {countryBox, typeBox, tankBox})
        box->setCurrentText(QString());
    for (QLineEdit *edit : {fileEdit, nameEdit, authorEdit, authorUrlEdit})
        edit->clear();
    for (QLabel *picture : pictures)
        picture->clear();
    setProposalButtons(false);
}

void UserUploadReviewWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_logic.Open();
}

void UserUploadReviewWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    m_logic.Close();
}

} // namespace admin
