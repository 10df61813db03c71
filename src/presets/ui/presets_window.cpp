/*
 * Builds the preset picker and carries data both ways between its widgets and the presets logic. A
 * new selection or a click on the install button goes out through m_logic, and the logic answers
 * by calling the PresetsView overrides, which write to the widgets. List changes made through
 * those overrides block the combo box's signals, so they do not come back as a player's choice.
 * Until setLogic has supplied the logic, both handlers do nothing.
 */
#include "presets/ui/presets_window.h"

#include "core/app_context.h"
#include "core/ui/language_bindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace presets {

namespace {

constexpr int ItemHeight = 20;

// Works on its own copy and changes three attributes, so the popup rows and the closed box get the
// same look from whatever font each starts with.
QFont entryFont(QFont font)
{
    font.setFamily(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

// The preset list's entries: yellow bold Tahoma, 20 pixels high.
class PresetEntryDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The width still follows the entry's text; only the height is fixed, leaving 7 pixels around
    // the 13-pixel font.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), ItemHeight};
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // Must come first: the base fills in font and palette from the index and would overwrite
        // the changes below.
        QStyledItemDelegate::initStyleOption(option, index);
        option->font = entryFont(option->font);
        option->palette.setColor(QPalette::Text, Qt::yellow);
        // Selected rows are drawn with this role, so without it the highlighted entry would lose
        // its yellow.
        option->palette.setColor(QPalette::HighlightedText, Qt::yellow);
    }
};

QLabel *aquaLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 255, 255));
    label->setPalette(palette);
    return label;
}

} // namespace

PresetsWindow::PresetsWindow(core::AppContext &context, QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TForm11"));
    setWindowTitle(QStringLiteral("Varnok Presets"));
    resize(446, 564); // a layout: the window can grow with its content

    selectLabel = aquaLabel(QStringLiteral("Select Preset"), this);
    QFont headingFont = selectLabel->font();
    headingFont.setPixelSize(12);
    selectLabel->setFont(headingFont);
    auto *glow = new QGraphicsDropShadowEffect(selectLabel);
    glow->setColor(QColor(0, 255, 255));
    // With no offset the shadow spreads evenly around the letters and reads as a glow.
    glow->setOffset(0, 0);
    glow->setBlurRadius(8);
    selectLabel->setGraphicsEffect(glow);

    presetList = new QComboBox(this);
    presetList->setObjectName(QStringLiteral("PresetList"));
    presetList->setItemDelegate(new PresetEntryDelegate(presetList));
    presetList->setFont(entryFont(presetList->font()));
    QPalette listPalette = presetList->palette();
    // The delegate colours only the popup rows; the closed box takes its text colour from this
    // palette, and which role it uses depends on the widget style.
    listPalette.setColor(QPalette::ButtonText, Qt::yellow);
    listPalette.setColor(QPalette::Text, Qt::yellow);
    presetList->setPalette(listPalette);

    infoLabel = aquaLabel(QStringLiteral("Info"), this);
    description = new QPlainTextEdit(this);
    description->setReadOnly(true);
    description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    description->setMinimumSize(436, 390);

    installButton = new QPushButton(QStringLiteral("Install this Preset"), this);
    installButton->setDefault(true);
    installButton->setFixedSize(396, 40);
    QFont bold = installButton->font();
    bold.setBold(true);
    installButton->setFont(bold);
    // Stays off until the logic calls setInstallEnabled(true).
    installButton->setEnabled(false);

    deleteModsBox = new QCheckBox(QStringLiteral("Delete existing Mods (mods + res_mods)"), this);
    deleteModsBox->setChecked(true);
    deleteModsBox->setEnabled(false);
    deleteModsBox->hide();

    speedLabel = new QLabel(QStringLiteral("DL Speed: "), this);
    progressBar = new QProgressBar(this);
    progressBar->setRange(0, 10);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);

    progressTimer = new QTimer(this);
    progressTimer->setObjectName(QStringLiteral("Timer1"));
    // Sets only the interval; ticking begins with setProgressTimerRunning(true).
    progressTimer->setInterval(500);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(4);
    layout->addWidget(selectLabel);
    layout->addWidget(presetList);
    layout->addWidget(infoLabel);
    layout->addWidget(description);
    layout->addWidget(installButton, 0, Qt::AlignHCenter);
    layout->addWidget(deleteModsBox);
    layout->addWidget(speedLabel);
    layout->addWidget(progressBar);
    layout->addStretch();

    // m_logic is read when the signal arrives, so setLogic may be called after construction.
    connect(presetList, &QComboBox::currentIndexChanged, this, [this] {
        if (m_logic)
            m_logic->ShowPresetDescription(presetList->currentText());
    });
    connect(installButton, &QPushButton::clicked, this, [this] {
        if (!m_logic)
            return;
        // The name is read once: the run works on it whatever the list shows meanwhile.
        m_logic->InstallPreset(hasSelection() ? std::optional(presetList->currentText()) : std::nullopt);
    });

    core::LanguageTargets &texts = context.language.targets();
    core::bindText(texts, "//PresetSelect", selectLabel);
    core::bindText(texts, "//PresetINFO", infoLabel);
    core::bindText(texts, "//PresetDeleteMods", deleteModsBox);
    core::bindText(texts, "//PresetInstallButton", installButton);
}

void PresetsWindow::setPresetNames(const QStringList &names)
{
    QStringList sorted = names;
    // Ignores case, so "beta", "Alpha" becomes "Alpha", "beta"; names differing only in case may
    // land in either order.
    std::sort(sorted.begin(), sorted.end(),
        [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    // Filling an empty combo box selects its first entry by itself. Unblocked, that would run
    // ShowPresetDescription for an entry nobody picked; the index is then set back to -1.
    const QSignalBlocker blocker(presetList);
    presetList->clear();
    presetList->addItems(sorted);
    presetList->setCurrentIndex(-1);
}

bool PresetsWindow::hasSelection() const
{
    return presetList->currentIndex() >= 0;
}

// The change handler does not run here, so the caller has to show the description for the returned
// name. An empty list gives an empty string.
QString PresetsWindow::selectFirstEntry()
{
    const QSignalBlocker blocker(presetList);
    presetList->setCurrentIndex(presetList->count() > 0 ? 0 : -1);
    return presetList->currentText();
}

void PresetsWindow::setListEnabled(bool enabled)
{
    presetList->setEnabled(enabled);
}

void PresetsWindow::showDescription(const QStringList &lines)
{
    description->setPlainText(lines.join(QLatin1Char('\n')));
}

void PresetsWindow::setInstallEnabled(bool enabled)
{
    installButton->setEnabled(enabled);
}

// Values outside 0 to 10 are ignored by the bar, which then keeps its old value. The repaint draws
// at once, so progress shows even while the UI thread is too busy to return to its event loop.
void PresetsWindow::setProgress(int value)
{
    progressBar->setValue(value);
    progressBar->repaint();
}

void PresetsWindow::setProgressTimerRunning(bool running)
{
    if (running)
        progressTimer->start();
    else
        progressTimer->stop();
}

void PresetsWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void PresetsWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    emit closed();
}

} // namespace presets
