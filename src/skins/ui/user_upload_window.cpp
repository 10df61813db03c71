/*
 * Builds the form in which a player proposes a skin and keeps it in step with UserSkinUpload,
 * which does the server work. Choosing a country requests its type folders and choosing a type
 * requests the tank folders; each answer arrives as a signal that refills the next box. Upload
 * passes on a snapshot of the fields, and the buttons stay locked until uploadFinished comes back.
 * The chosen picture paths live in m_pictureFiles beside the labels that show them, so both are
 * set and cleared together.
 */
#include "skins/ui/user_upload_window.h"

#include "core/app_context.h"
#include "support/prompter.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace skins {

namespace {

// Three side by side beside the fields, within the window's 599 pixels.
constexpr int PictureWidth = 90;
constexpr int PictureHeight = 60;
const char *const PictureCaptions[] = {"Image 1 *", "Image 2", "Image 3"};

} // namespace

UserUploadWindow::UserUploadWindow(core::AppContext &context, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_context(context)
    , m_logic(context)
{
    setObjectName(QStringLiteral("Tuserupload"));
    setWindowTitle(QStringLiteral("Upload your Skin"));
    setFixedSize(599, 299);

    countryBox = new QComboBox(this);
    typeBox = new QComboBox(this);
    tankBox = new QComboBox(this);
    typeBox->setEditable(true);
    tankBox->setEditable(true);
    // Both boxes stay off until typesListed or tanksListed has filled them. They are editable, so
    // a player can then also type a name the server does not list.
    typeBox->setEnabled(false);
    tankBox->setEnabled(false);
    fileEdit = new QLineEdit(this);
    browseButton = new QPushButton(QStringLiteral("..."), this);
    nameEdit = new QLineEdit(this);
    authorEdit = new QLineEdit(this);
    authorUrlEdit = new QLineEdit(this);
    uploaderEdit = new QLineEdit(this);
    uploadButton = new QPushButton(QStringLiteral("Upload Skin"), this);
    uploadButton->setDefault(true);
    infoLabel = new QLabel(QStringLiteral("Info: Skin will first be checked from Admin, can take up to 48h."), this);
    infoLabel->setWordWrap(true);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Country *"), countryBox);
    fields->addRow(QStringLiteral("Typ *"), typeBox);
    fields->addRow(QStringLiteral("Tank Name *"), tankBox);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(fileEdit);
    fileRow->addWidget(browseButton);
    fields->addRow(QStringLiteral(".wotmod File *"), fileRow);
    fields->addRow(QStringLiteral("Skin Name / Description *"), nameEdit);
    fields->addRow(QStringLiteral("Author of Skin"), authorEdit);
    fields->addRow(QStringLiteral("Author URL"), authorUrlEdit);
    fields->addRow(QStringLiteral("Uploader (you)"), uploaderEdit);

    auto *pictureRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto *column = new QVBoxLayout;
        column->addWidget(new QLabel(QString::fromLatin1(PictureCaptions[i]), this));
        pictures[i] = new QLabel(this);
        pictures[i]->setFixedSize(PictureWidth, PictureHeight);
        pictures[i]->setFrameShape(QFrame::Box);
        pictures[i]->setAlignment(Qt::AlignCenter);
        pictures[i]->setCursor(Qt::PointingHandCursor);
        // QLabel has no clicked signal, so eventFilter turns mouse releases on these labels into
        // picture choices.
        pictures[i]->installEventFilter(this);
        column->addWidget(pictures[i]);
        pictureRow->addLayout(column);
    }
    auto *right = new QVBoxLayout;
    right->addLayout(pictureRow);
    right->addStretch();
    right->addWidget(infoLabel);
    right->addWidget(uploadButton);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(right);

    // activated fires only on the user's own choice, so clearing or refilling the boxes in code
    // starts no folder listing.
    connect(countryBox, &QComboBox::activated, this, &UserUploadWindow::countryChosen);
    connect(typeBox, &QComboBox::activated, this, &UserUploadWindow::typeChosen);
    connect(browseButton, &QPushButton::clicked, this, &UserUploadWindow::chooseFile);
    connect(uploadButton, &QPushButton::clicked, this, &UserUploadWindow::upload);
    connect(&m_logic, &UserSkinUpload::typesListed, this, [this](const QStringList &types) {
        typeBox->clear();
        typeBox->addItems(types);
        // Adding items to an empty box selects the first one; -1 undoes that, so no type counts as
        // chosen until the player picks it.
        typeBox->setCurrentIndex(-1);
        typeBox->setEnabled(true);
    });
    connect(&m_logic, &UserSkinUpload::tanksListed, this, [this](const QStringList &tanks) {
        tankBox->clear();
        tankBox->addItems(tanks);
        tankBox->setCurrentIndex(-1);
        tankBox->setEnabled(true);
    });
    // uploadFinished also carries the stored name; Qt drops the extra argument because finished
    // takes only the flag.
    connect(&m_logic, &UserSkinUpload::uploadFinished, this, &UserUploadWindow::finished);
}

void UserUploadWindow::setCountries(const QStringList &countries)
{
    countryBox->clear();
    for (const QString &country : countries) {
        // CheckProposal refuses this entry too, so leaving it out spares the player a choice that
        // cannot be sent.
        if (country != QLatin1String("Collection"))
            countryBox->addItem(country);
    }
    countryBox->setCurrentIndex(-1);
}

ProposalForm UserUploadWindow::form() const
{
    ProposalForm form;
    // Without a selection the country is empty, which is the first thing CheckProposal refuses.
    form.country = countryBox->currentIndex() >= 0 ? countryBox->currentText() : QString();
    form.type = typeBox->currentText();
    form.tank = tankBox->currentText();
    form.file = fileEdit->text();
    form.name = nameEdit->text();
    form.author = authorEdit->text();
    form.authorUrl = authorUrlEdit->text();
    form.uploader = uploaderEdit->text();
    form.pictures = m_pictureFiles;
    return form;
}

// A new country makes the old type and tank meaningless, so both are emptied, and the tank box
// stays off until tanksListed answers a type choice.
void UserUploadWindow::countryChosen()
{
    typeBox->clear();
    tankBox->clear();
    tankBox->setEnabled(false);
    m_logic.ChooseCountry(countryBox->currentText());
}

void UserUploadWindow::typeChosen()
{
    tankBox->clear();
    m_logic.ChooseType(countryBox->currentText(), typeBox->currentText());
}

void UserUploadWindow::chooseFile()
{
    // Cancelling the dialog returns an empty name and keeps the file chosen before, unlike
    // choosePicture.
    const QString file = m_context.prompter.openFile(QStringLiteral(".wotmod File"), QStringLiteral("*.wotmod"));
    if (!file.isEmpty())
        fileEdit->setText(file);
}

void UserUploadWindow::choosePicture(int n)
{
    const QString file = m_context.prompter.openFile(QStringLiteral("Image"), QStringLiteral("*.jpg"));
    // The old picture goes before the new one is checked, so cancelling the dialog is how a player
    // removes picture n, and a refused file leaves the slot empty as well.
    m_pictureFiles[n].clear();
    pictures[n]->clear();
    if (file.isEmpty())
        return;
    // The limit is inclusive: a file of 310000 bytes passes, one of 310001 is refused.
    if (!ProposalPictureAcceptable(file)) {
        m_context.prompter.message(QStringLiteral("Image is to big max 300 Kb"));
        return;
    }
    m_pictureFiles[n] = file;
    // The preview keeps its proportions inside 90 by 60: an 1800 by 600 picture is shown at 90 by
    // 30. The upload sends the file itself, not this scaled copy.
    pictures[n]->setPixmap(
        QPixmap(file).scaled(PictureWidth, PictureHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void UserUploadWindow::upload()
{
    // True means only that the transfer was queued; its result reaches finished later. After a
    // refusal the logic has sent nothing, so the buttons stay usable.
    if (m_logic.Upload(form()))
        setUploading(true);
}

// The enabled state of uploadButton is also what eventFilter reads to block picture changes. The
// text fields need no lock, since the queued transfer holds its own copy of the form.
void UserUploadWindow::setUploading(bool uploading)
{
    uploadButton->setEnabled(!uploading);
    browseButton->setEnabled(!uploading);
    uploadButton->setText(uploading ? QStringLiteral("uploading....") : QStringLiteral("Upload Skin"));
}

// A failed upload keeps every field, so the player may try again.
void UserUploadWindow::finished(bool uploaded)
{
    setUploading(false);
    if (!uploaded)
        return;
    clearFields();
    close();
}

void UserUploadWindow::clearPictures()
{
    for (int i = 0; i < 3; ++i) {
        m_pictureFiles[i].clear();
        pictures[i]->clear();
    }
}

void UserUploadWindow::clearFields()
{
    countryBox->setCurrentIndex(-1);
    typeBox->clear();
    tankBox->clear();
    typeBox->setEnabled(false);
    tankBox->setEnabled(false);
    for (QLineEdit *edit : {fileEdit, nameEdit, authorEdit, authorUrlEdit, uploaderEdit})
        edit->clear();
    clearPictures();
}

// Closing drops the pictures but leaves the other fields filled; clearFields empties those only
// after a successful upload.
void UserUploadWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    clearPictures();
    // Closing the connection while the worker is busy could cut off a proposal on its way, so it
    // is closed only when idle. The hook runs in either case.
    if (!m_logic.busy())
        m_logic.Close();
    if (m_closedHook)
        m_closedHook();
}

bool UserUploadWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < 3; ++i) {
            if (watched == pictures[i] && uploadButton->isEnabled()) {
                choosePicture(i);
                // The release is consumed here; all other events, and clicks during an upload, go
                // on to the default handling.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace skins
