/*
 * Builds the window in which a player writes a problem report, attaches files and sends it. The
 * widgets themselves hold the report's state: form() gathers them into a BugReportForm on demand,
 * and a press of the send button hands that to m_report. The report answers through the
 * BugReportView functions, which fill in the name, open the category list, lock the send button or
 * empty and close the window. Showing and closing both ask for the progress bar to be reset.
 */
#include "maintenance/ui/bug_report_window.h"

#include "core/app_context.h"
#include "core/ui/language_bindings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace maintenance {

// m_report receives this window as its view while the widget pointers are still unset, so the view
// functions may be called only after this constructor has created the widgets.
BugReportWindow::BugReportWindow(core::AppContext &context, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_context(context)
    , m_report(context, *this)
{
    setObjectName(QStringLiteral("TForm9"));
    setWindowTitle(QStringLiteral("Send Log Files to Admin for technical Support."));
    resize(543, 424);

    line1 = new QLabel(QStringLiteral("Do you have a Technical issue? "), this);
    line2 = new QLabel(
        QStringLiteral("Write us here your Problem / wish. So we can try analyze / fix it in Future"), this);
    // Has no built-in text, so it stays blank until bindTexts() or a language supplies one.
    line3 = new QLabel(this);
    for (QLabel *line : {line1, line2, line3})
        line->setWordWrap(true);
    nameLabel = new QLabel(QStringLiteral("Name (or eMail for reply)"), this);
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    categoryLabel = new QLabel(QStringLiteral("Please select"), this);
    categoryBox = new QComboBox(this);
    categoryBox->setObjectName(QStringLiteral("categoryBox"));
    categoryBox->addItems(BugReportCategories());
    // Its list opens as wide as the longest category; the box itself does not widen the window.
    categoryBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    categoryBox->setMinimumContentsLength(20);
    // -1 means no category is chosen; addItems() would otherwise leave the first one selected, and
    // a player could send it without having picked it.
    categoryBox->setCurrentIndex(-1);
    descriptionLabel = new QLabel(QStringLiteral("Description of Problem"), this);
    descriptionEdit = new QPlainTextEdit(this);
    descriptionEdit->setTabChangesFocus(true); // a report needs no tab characters; Tab moves on
    descriptionEdit->setObjectName(QStringLiteral("descriptionEdit"));
    attachmentList = new QListWidget(this);
    attachmentList->setObjectName(QStringLiteral("attachmentList"));
    addButton = new QPushButton(QStringLiteral("+"), this);
    removeButton = new QPushButton(QStringLiteral("-"), this);
    sendButton = new QPushButton(QStringLiteral("Send Support.log now"), this);
    sendButton->setDefault(true);
    sendButton->setObjectName(QStringLiteral("sendButton"));
    nameLabel->setBuddy(nameEdit);
    categoryLabel->setBuddy(categoryBox);
    descriptionLabel->setBuddy(descriptionEdit);

    auto *fields = new QGridLayout;
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(nameEdit, 0, 1);
    fields->addWidget(categoryLabel, 1, 0);
    fields->addWidget(categoryBox, 1, 1);
    auto *attachmentButtons = new QVBoxLayout;
    attachmentButtons->addWidget(addButton);
    attachmentButtons->addWidget(removeButton);
    attachmentButtons->addStretch();
    auto *attachments = new QHBoxLayout;
    attachments->addWidget(attachmentList, 1);
    attachments->addLayout(attachmentButtons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(line1);
    layout->addWidget(line2);
    layout->addWidget(line3);
    layout->addLayout(fields);
    layout->addWidget(descriptionLabel);
    layout->addWidget(descriptionEdit, 2);
    layout->addLayout(attachments, 1);
    layout->addWidget(sendButton);

    connect(addButton, &QPushButton::clicked, this, &BugReportWindow::addAttachment);
    connect(removeButton, &QPushButton::clicked, this, &BugReportWindow::removeAttachment);
    // The form is read at the moment of the click, so the report gets what the widgets hold then.
    connect(sendButton, &QPushButton::clicked, this, [this] { m_report.Send(form()); });
    // Must follow the creation of the labels and the button, whose pointers it passes on.
    bindTexts();
}

void BugReportWindow::bindTexts()
{
    core::LanguageTargets &t = m_context.language.targets();
    core::bindText(t, QStringLiteral("//BugReportLine1"), line1);
    core::bindText(t, QStringLiteral("//BugReportLine2"), line2);
    core::bindText(t, QStringLiteral("//BugReportLine3"), line3);
    core::bindText(t, QStringLiteral("//BugReportNameorEmail"), nameLabel);
    core::bindText(t, QStringLiteral("//BugReportCategory"), categoryLabel);
    core::bindText(t, QStringLiteral("//BugReportDescription"), descriptionLabel);
    core::bindText(t, QStringLiteral("//BugReportButtonSend"), sendButton);
}

// Takes a snapshot that later edits do not change. The category is the row in
// BugReportCategories(), counted from 0, or -1 when none is chosen.
BugReportForm BugReportWindow::form() const
{
    BugReportForm form;
    form.name = nameEdit->text();
    form.category = categoryBox->currentIndex();
    form.description = descriptionEdit->toPlainText();
    for (int i = 0; i < attachmentList->count(); ++i)
        form.attachments.append(attachmentList->item(i)->text());
    return form;
}

// AddAttachment() works on a copy of the paths, and the list widget is changed only when it
// returns true; the new path is then the last of the copy.
void BugReportWindow::addAttachment()
{
    QStringList attachments = form().attachments;
    if (AddAttachment(m_context.prompter, attachments))
        attachmentList->addItem(attachments.last());
}

void BugReportWindow::removeAttachment()
{
    // Deleting an item also takes it out of its list widget. With nothing selected currentItem()
    // is null, and deleting null does nothing.
    delete attachmentList->currentItem();
}

void BugReportWindow::setTicketName(const QString &name)
{
    nameEdit->setText(name);
}

void BugReportWindow::dropDownCategories()
{
    // A popup opened for a hidden window would appear on its own, without the box it belongs to.
    if (isVisible())
        categoryBox->showPopup();
}

void BugReportWindow::setSending(bool sending)
{
    sendButton->setEnabled(!sending);
}

// The name is kept for the next report. close() runs closeEvent(), so the progress reset is
// emitted here too.
void BugReportWindow::sent()
{
    attachmentList->clear();
    categoryBox->setCurrentIndex(-1);
    descriptionEdit->clear();
    close();
}

void BugReportWindow::showEvent(QShowEvent *event)
{
    emit progressResetRequested();
    QWidget::showEvent(event);
}

void BugReportWindow::closeEvent(QCloseEvent *event)
{
    emit progressResetRequested();
    QWidget::closeEvent(event);
}

} // namespace maintenance
