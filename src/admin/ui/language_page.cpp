/*
 * Lets an operator edit a language's GUI texts and mod names and passes the server work to a
 * LanguageAdmin. Clicks go to that object, and its signals come back to fill the lists, the name
 * field and the two editors. Upload reads both editors at the moment of the click, so their text
 * is the working copy. Server languages and user languages have separate lists, and the buttons
 * follow the admin's busy and refreshed state. The template and the missed mod names also draw on
 * hooks, and a hook that is not set counts as empty.
 */
#include "admin/ui/language_page.h"

#include "core/app_context.h"
#include "support/prompter.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

namespace admin {

namespace {

// Returns the widget it was given with its own type, so creating, naming and assigning fit in one
// expression.
template <class T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Gives only the look of a link. QLabel has no clicked signal, so connectControls adds a
// ClickFilter to make it react.
QLabel *linkLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = named(new QLabel(text, parent), name);
    label->setCursor(Qt::PointingHandCursor);
    label->setStyleSheet(QStringLiteral("text-decoration: underline;"));
    return label;
}

// The editors' look: white text, "Times New Roman" 15 pixels high, both scroll bars.
QPlainTextEdit *editor(QWidget *parent, const char *name)
{
    auto *memo = named(new QPlainTextEdit(parent), name);
    QFont font(QStringLiteral("Times New Roman"));
    // This size holds only until buildControls calls setFontSize, whose point size replaces it.
    font.setPixelSize(15);
    memo->setFont(font);
    memo->setStyleSheet(QStringLiteral("color: white;"));
    // One editor line is one list entry, so a long entry scrolls sideways instead of looking like
    // several.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return memo;
}

// Runs on a click of a label.
class ClickFilter : public QObject
{
public:
    // The parent owns the filter. connectControls passes the watched label itself, so the filter
    // lives as long as its label.
    ClickFilter(QObject *parent, std::function<void()> click)
        : QObject(parent)
        , m_click(std::move(click))
    { }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The release of whichever mouse button counts, since the button is not checked.
        if (event->type() == QEvent::MouseButtonRelease)
            m_click();
        // False lets the label go on to handle the event itself.
        return false;
    }

private:
    std::function<void()> m_click;
};

} // namespace

// Splitting leaves an empty entry after a closing line break, and only that one is dropped.
// "a\nb\n" splits into a, b and an empty entry and gives two lines, while "a\n\n" gives a and one
// empty line.
QStringList EditorLines(const QPlainTextEdit *editor)
{
    const QString text = editor->toPlainText();
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Ends the last line with a line break too, so that EditorLines returns the same list. The list a,
// "" becomes "a\n\n" and reads back as two lines; without the final break the empty one would be
// lost. An empty list gives an empty editor.
void SetEditorLines(QPlainTextEdit *editor, const QStringList &lines)
{
    editor->setPlainText(lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

// The controls must exist before they are connected. The last call sets the buttons by hand,
// because no signal has reported a state yet.
LanguagePage::LanguagePage(core::AppContext &context, QWidget *parent)
    : AdminPage(context, Page::Language, parent)
    , m_admin(new LanguageAdmin(context, this))
{
    buildControls();
    connectControls();
    refreshButtons();
}

// Waits for a running server action, whose results no longer reach the page.
LanguagePage::~LanguagePage()
{
    // Cuts the admin's signals before it goes, so that no handler runs on a page being destroyed.
    // The explicit delete comes before QWidget would remove its children, when this class's
    // members are already gone.
    m_admin->disconnect();
    delete m_admin;
}

void LanguagePage::buildControls()
{
    auto *row = new QHBoxLayout;
    pageLayout()->addLayout(row, 1);

    auto *left = new QVBoxLayout;
    row->addLayout(left);
    Label44 = linkLabel(this, "Label44", QStringLiteral("Language on Server (Click here for refresh)"));
    ListBox3 = named(new QListWidget(this), "ListBox3");
    Button27 = named(new QPushButton(QStringLiteral("Delete"), this), "Button27");
    Button26 = named(new QPushButton(QStringLiteral("Upload/Update"), this), "Button26");
    Edit57 = named(new QLineEdit(this), "Edit57");
    Button28
        = named(new QPushButton(QStringLiteral("Create a new Language (Loading used Language)"), this), "Button28");
    Label125 = linkLabel(this, "Label125", QStringLiteral("USER LANGUAGES (Click here for refresh)"));
    ListBox16 = named(new QListWidget(this), "ListBox16");
    SpinEdit3 = named(new QSpinBox(this), "SpinEdit3");
    // The range comes first because setValue clamps to it.
    SpinEdit3->setRange(1, 200);
    SpinEdit3->setValue(10);
    left->addWidget(Label44);
    left->addWidget(ListBox3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button27);
    buttons->addWidget(Button26);
    left->addLayout(buttons);
    left->addWidget(named(new QLabel(QStringLiteral("Language Name (exp: English)"), this), "Label45"));
    left->addWidget(Edit57);
    left->addWidget(Button28);
    left->addWidget(Label125);
    left->addWidget(ListBox16, 1);
    left->addWidget(named(new QLabel(QStringLiteral("Font Size (only for you eyes)"), this), "Label92"));
    left->addWidget(SpinEdit3);

    // Widgets created with the splitter as parent become its panes in order of creation, so the
    // GUI texts stand left of the mod names.
    Splitter1 = named(new QSplitter(Qt::Horizontal, this), "Splitter1");
    row->addWidget(Splitter1, 1);
    auto *middle = new QWidget(Splitter1);
    auto *middleLayout = new QVBoxLayout(middle);
    middleLayout->addWidget(named(new QLabel(QStringLiteral("Translate here VN GUI Text"), middle), "Label98"));
    Memo11 = editor(middle, "Memo11");
    middleLayout->addWidget(Memo11, 1);
    auto *right = new QWidget(Splitter1);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->addWidget(named(new QLabel(QStringLiteral("Translate here MOD NAMES"), right), "Label97"));
    Memo18 = editor(right, "Memo18");
    rightLayout->addWidget(Memo18, 1);
    rightLayout->addWidget(
        named(new QLabel(QStringLiteral("You can also add manually Single Mods to translate (will work)"), right),
            "Label91"));
    Button77 = named(
        new QPushButton(QStringLiteral("Load all missed mod NAME inside to texteditor\n (no single cat)"), right),
        "Button77");
    rightLayout->addWidget(Button77);
    // The spin box is not connected yet, so its starting value of 10 has to be applied here.
    setFontSize(SpinEdit3->value());
}

void LanguagePage::connectControls()
{
    Label44->installEventFilter(new ClickFilter(Label44, [this] { m_admin->RefreshLanguages(); }));
    Label125->installEventFilter(new ClickFilter(Label125, [this] { m_admin->RefreshUserLanguages(); }));
    connect(ListBox3, &QListWidget::itemClicked, this, [this] { m_admin->ChooseLanguage(ListBox3->currentRow()); });
    connect(ListBox16, &QListWidget::itemClicked, this, [this] { m_admin->OpenUserLanguage(ListBox16->currentRow()); });
    // textEdited fires for typing only. The name that nameChosen writes with setText therefore
    // does not drop the selection again.
    connect(Edit57, &QLineEdit::textEdited, m_admin, &LanguageAdmin::deselect);
    connect(Button26, &QPushButton::clicked, this,
        [this] { m_admin->Upload(Edit57->text(), EditorLines(Memo11), EditorLines(Memo18)); });
    connect(Button27, &QPushButton::clicked, m_admin, &LanguageAdmin::Delete);
    connect(Button28, &QPushButton::clicked, this, &LanguagePage::createTemplate);
    connect(Button77, &QPushButton::clicked, this, [this] {
        const QStringList catalogue = m_hooks.localCatalogue ? m_hooks.localCatalogue() : QStringList();
        const QStringList single = m_hooks.singleCategories ? m_hooks.singleCategories() : QStringList();
        // The editor is read first and then replaced by the result, so names typed but not yet
        // uploaded are part of the input.
        SetEditorLines(Memo18, AppendMissedModNames(EditorLines(Memo18), catalogue, single));
    });
    connect(SpinEdit3, &QSpinBox::valueChanged, this, &LanguagePage::setFontSize);

    connect(m_admin, &LanguageAdmin::stateChanged, this, &LanguagePage::refreshButtons);
    connect(m_admin, &LanguageAdmin::busyChanged, this, &LanguagePage::refreshButtons);
    connect(m_admin, &LanguageAdmin::languagesChanged, this, &LanguagePage::showLanguages);
    connect(m_admin, &LanguageAdmin::userLanguagesChanged, this, [this] {
        ListBox16->clear();
        ListBox16->addItems(m_admin->userLanguages());
    });
    connect(m_admin, &LanguageAdmin::nameChosen, Edit57, &QLineEdit::setText);
    // Both editors are replaced without a question, including unsaved text.
    connect(m_admin, &LanguageAdmin::languageLoaded, this, [this](const QStringList &gui, const QStringList &names) {
        SetEditorLines(Memo11, gui);
        SetEditorLines(Memo18, names);
    });
}

// Rebuilds the list from the admin and restores its selection; a negative row leaves no current
// entry. The blocker keeps the list from reporting selection changes while it is half filled.
void LanguagePage::showLanguages()
{
    const QSignalBlocker blocker(ListBox3);
    ListBox3->clear();
    ListBox3->addItems(m_admin->languages());
    ListBox3->setCurrentRow(m_admin->selected());
}

// Upload and Delete need a refreshed language list as well as an idle admin. The template button
// needs only the idle admin, since createTemplate fills the editor from local texts.
void LanguagePage::refreshButtons()
{
    const bool idle = !m_admin->busy();
    Button26->setEnabled(idle && m_admin->refreshed());
    Button27->setEnabled(idle && m_admin->refreshed());
    Button28->setEnabled(idle);
    if (m_admin->selected() < 0)
        ListBox3->clearSelection();
}

void LanguagePage::setFontSize(int size)
{
    // Changes a copy of each editor's font, so the family stays. Only the display changes, not the
    // text.
    for (QPlainTextEdit *memo : {Memo11, Memo18}) {
        QFont font = memo->font();
        font.setPointSize(size);
        memo->setFont(font);
    }
}

// Replaces the GUI text editor after a Yes; another answer leaves it as it is. The mod names are
// not touched.
void LanguagePage::createTemplate()
{
    if (m_context.prompter.askWithButtons(
            QStringLiteral("If you click Yes... it load the ACTUAL USED language into texteditor"),
            support::Prompter::Kind::Confirmation, support::Prompter::YesButton | support::Prompter::NoButton, {}, {})
        != support::Prompter::Yes)
        return;
    // Without the hook the template is built from default texts.
    const LanguageTemplateTexts texts = m_hooks.templateTexts ? m_hooks.templateTexts() : LanguageTemplateTexts();
    SetEditorLines(Memo11, LanguageTemplate(m_context.language.targets(), m_context.uiTexts, texts));
    if (m_hooks.openAndCloseXvmSettings)
        m_hooks.openAndCloseXvmSettings();
}

} // namespace admin
