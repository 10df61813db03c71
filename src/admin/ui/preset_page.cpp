#include "admin/ui/preset_page.h"

#include "admin/preset_lists.h"
#include "core/app_context.h"
#include "support/prompter.h"
#include "xvm/xvm_files.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace admin {

namespace {

template <class T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    return named(new QPushButton(caption, parent), name);
}

QStringList lines(const QPlainTextEdit *memo)
{
    const QString text = memo->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

} // namespace

PresetPage::PresetPage(core::AppContext &context, QWidget *parent)
    : AdminPage(context, Page::Preset, parent)
    , Button65(button(this, "Button65", QStringLiteral("Load List from Server")))
    , ListBox11(named(new QListWidget(this), "ListBox11"))
    , Edit64(named(new QLineEdit(this), "Edit64"))
    , removeButton(button(this, "Button68", QStringLiteral("-")))
    , addButton(button(this, "Button69", QStringLiteral("+")))
    , Memo16(named(new QPlainTextEdit(this), "Memo16"))
    , Button66(button(this, "Button66", QStringLiteral("Save selected list to Server")))
    , Edit67(named(new QLineEdit(this), "Edit67"))
    , choiceFileButton(button(this, "Button67", QStringLiteral("...")))
    , Memo17(named(new QPlainTextEdit(this), "Memo17"))
    , Button70(button(this, "Button70", QStringLiteral("Save Info")))
    , Button71(button(this, "Button71", QStringLiteral("Load ACTIVE MODS from this VN 2 Server")))
    , Button72(button(this, "Button72", QStringLiteral("Load ALL MYCONFIG from this VN 2 Server")))
    , ComboBox9(named(new QComboBox(this), "ComboBox9"))
    , Button73(button(this, "Button73", QStringLiteral("Upload XVM Config")))
    , Button74(button(this, "Button74", QStringLiteral("Delete XVM Config")))
    , Button75(button(this, "Button75", QStringLiteral("Check if some mods missing on server")))
    , ListBox12(named(new QListWidget(this), "ListBox12"))
    , Memo19(named(new QPlainTextEdit(this), "Memo19"))
    , m_lists(new PresetLists(context, this))
{
    auto *grid = new QGridLayout;
    grid->addWidget(Button65, 0, 0, 1, 3);
    grid->addWidget(ListBox11, 1, 0, 4, 3);
    grid->addWidget(Edit64, 5, 0);
    grid->addWidget(removeButton, 5, 1);
    grid->addWidget(addButton, 5, 2);
    grid->addWidget(Memo16, 0, 3, 5, 1);
    grid->addWidget(Button66, 5, 3);
    grid->addWidget(new QLabel(QStringLiteral("Mod Nr for upload  single config (opt3)"), this), 6, 3);
    auto *single = new QHBoxLayout;
    single->addWidget(Edit67);
    single->addWidget(choiceFileButton);
    grid->addLayout(single, 7, 3);
    grid->addWidget(new QLabel(QStringLiteral("The Description of Preset"), this), 0, 4);
    grid->addWidget(Memo17, 1, 4, 4, 1);
    grid->addWidget(Button70, 5, 4);
    grid->addWidget(Button71, 6, 0, 1, 3);
    grid->addWidget(Button72, 7, 0, 1, 3);
    grid->addWidget(ComboBox9, 8, 0, 1, 3);
    grid->addWidget(Button73, 9, 0);
    grid->addWidget(Button74, 9, 1, 1, 2);
    grid->addWidget(Button75, 6, 4);
    grid->addWidget(ListBox12, 7, 4, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("ADMIN TEXTBOX for Notice"), this), 0, 5);
    grid->addWidget(Memo19, 1, 5, 9, 1);
    pageLayout()->addLayout(grid);
    presetChosen(false);
    Button72->setEnabled(false);

    connect(Button65, &QPushButton::clicked, m_lists, &PresetLists::LoadList);
    connect(m_lists, &PresetLists::listChanged, this, &PresetPage::showList);
    connect(addButton, &QPushButton::clicked, this, [this] { m_lists->AddPreset(shownNames(), Edit64->text()); });
    connect(removeButton, &QPushButton::clicked, this, [this] {
        if (const QString name = chosenPreset(); !name.isEmpty())
            m_lists->RemovePreset(shownNames(), name, modNumbers());
    });
    connect(m_lists, &PresetLists::presetRemoved, this, [this] {
        Memo16->clear();
        Memo17->clear();
    });
    connect(ListBox11, &QListWidget::currentRowChanged, this, [this] {
        if (const QString name = chosenPreset(); !name.isEmpty())
            m_lists->SelectPreset(name);
    });
    connect(m_lists, &PresetLists::presetSelected, this,
        [this](const QString &name, const QStringList &mods, const QStringList &description) {
            if (name != chosenPreset())
                return;
            Memo16->setPlainText(mods.join(QLatin1Char('\n')));
            Memo17->setPlainText(description.join(QLatin1Char('\n')));
            ComboBox9->clear();
            ComboBox9->addItems(xvm::XvmConfigNames(m_context.builtin));
            ComboBox9->setCurrentIndex(-1);
            Button73->setEnabled(false);
            presetChosen(true);
        });
    connect(Button66, &QPushButton::clicked, this, [this] { m_lists->SaveModList(chosenPreset(), modNumbers()); });
    connect(choiceFileButton, &QPushButton::clicked, this, [this] {
        const QString file = m_context.prompter.openFile(QStringLiteral("opt3"), QStringLiteral("Options|*.opt3"));
        if (!file.isEmpty())
            m_lists->UploadChoiceFile(chosenPreset(), Edit67->text().trimmed(), file);
    });
    connect(Button70, &QPushButton::clicked, this, [this] {
        if (const QString name = chosenPreset(); !name.isEmpty())
            m_lists->SaveDescription(name, lines(Memo17));
    });
    connect(Button71, &QPushButton::clicked, this, [this] { m_lists->LoadActiveMods(chosenPreset()); });
    connect(m_lists, &PresetLists::activeModsSaved, this, [this](const QString &name, const QStringList &mods) {
        if (name != chosenPreset())
            return;
        Memo16->setPlainText(mods.join(QLatin1Char('\n')));
        Button72->setEnabled(true);
    });
    connect(Button72, &QPushButton::clicked, this, [this] { m_lists->UploadAllChoices(chosenPreset()); });
    connect(ComboBox9, &QComboBox::activated, this, [this] { Button73->setEnabled(true); });
    connect(Button73, &QPushButton::clicked, this,
        [this] { m_lists->UploadXvmChoices(chosenPreset(), ComboBox9->currentText()); });
    connect(Button74, &QPushButton::clicked, this, [this] { m_lists->DeleteXvmChoices(chosenPreset()); });
    connect(Button75, &QPushButton::clicked, this, [this] {
        ListBox12->clear();
        m_lists->CheckMissingMods(modNumbers());
    });
    connect(m_lists, &PresetLists::checked, this, [this](const QStringList &result) {
        ListBox12->clear();
        ListBox12->addItems(result);
    });
    connect(Memo19, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loadingNotice)
            m_lists->saveNotice(Memo19->toPlainText());
    });
}

PresetPage::~PresetPage()
{
    m_lists->disconnect(this);
}

void PresetPage::consoleShown()
{
    m_loadingNotice = true;
    Memo19->setPlainText(m_lists->loadNotice());
    m_loadingNotice = false;
}

QString PresetPage::chosenPreset() const
{
    const QListWidgetItem *item = ListBox11->currentItem();
    return item ? item->text() : QString();
}

QStringList PresetPage::shownNames() const
{
    QStringList names;
    for (int i = 0; i < ListBox11->count(); ++i)
        names << ListBox11->item(i)->text();
    return names;
}

void PresetPage::showList(const QStringList &names)
{
    const QString chosen = chosenPreset();
    const QSignalBlocker quiet(ListBox11);
    ListBox11->clear();
    ListBox11->addItems(names);
    const int row = names.indexOf(chosen);
    ListBox11->setCurrentRow(row);
    if (row < 0) {
        Memo16->clear();
        Memo17->clear();
        presetChosen(false);
    }
}

void PresetPage::presetChosen(bool chosen)
{
    for (QWidget *w :
        std::initializer_list<QWidget *> {Button66, choiceFileButton, ComboBox9, Button71, Button74, Button75})
        w->setEnabled(chosen);
    if (!chosen) {
        Button72->setEnabled(false);
        Button73->setEnabled(false);
    }
}

QStringList PresetPage::modNumbers() const
{
    QStringList numbers;
    for (const QString &line : lines(Memo16))
        if (!line.trimmed().isEmpty())
            numbers << line.trimmed();
    return numbers;
}

} // namespace admin
