#include "options/ui/options_window.h"

#include "core/app_context.h"
#include "net/transfer_channel.h"
#include "support/ui/window_behaviour.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace options {

namespace {

constexpr int PictureHeight = 250;
constexpr int PictureMargin = 2;
constexpr int SaveButtonHeight = 25;
constexpr int SaveButtonMargin = 6;
constexpr int PanelStartHeight = 160;
constexpr int GroupWidth = 460;
constexpr int GroupMargin = 10;
constexpr int SizedPanelCount = 5; // panels 1 to 5 (groups 1 to 10) follow their item counts

// A panel's height for the larger item count of its two groups; 0 keeps the height it has.
int panelHeight(int items)
{
    // The panel then stays at the height last set, at first PanelStartHeight.
    if (items <= 1)
        return 0;
    if (items == 2)
        return 70;
    if (items <= 4)
        return 120;
    // Groups of 3 and 6 items count as 6 and get a height of 140.
    if (items <= 6)
        return 140;
    if (items <= 8)
        return 170;
    return 180;
}

QFont tahoma(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

OptionsWindow::OptionsWindow(core::AppContext &context, QWidget *parent)
    : QWidget(parent,
        Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
            | Qt::WindowCloseButtonHint)
    , m_context(context)
    , m_speedTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("TForm14"));
    setWindowTitle(QStringLiteral("Options"));
    setFont(tahoma(11));
    resize(957, 717);

    picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setFixedHeight(PictureHeight);
    picture->hide(); // until the options shown have a picture
    picture->installEventFilter(this);

    pages = new QTabWidget(this);
    pages->tabBar()->setFont(tahoma(11, true));
    for (int o = 1; o <= OptionCount; ++o) {
        auto *group = new support::ChoiceGroup(QStringLiteral("RadioGroup%1").arg(o), this);
        group->setFont(tahoma(12));
        group->setFixedWidth(GroupWidth);
        connect(group, &support::ChoiceGroup::choiceClicked, this,
            [this, o](int position) { showChoicePicture(o, position); });
        m_groups[o - 1] = group;
    }
    for (int i = 1; i <= PanelCount; ++i) {
        auto *panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        panel->setFixedHeight(PanelStartHeight);
        auto *row = new QHBoxLayout(panel);
        row->setContentsMargins(GroupMargin, GroupMargin, GroupMargin, GroupMargin);
        row->addWidget(group(2 * i - 1));
        row->addWidget(group(2 * i));
        row->addStretch();
        m_panels[i - 1] = panel;
    }
    const auto page = [this](int first, int last) {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        for (int i = first; i <= last; ++i)
            column->addWidget(panel(i));
        column->addStretch();
        return content;
    };
    // Every page scrolls, so the window fits a small screen.
    const auto scrolled = [](QWidget *content) {
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(content);
        return scroll;
    };
    pages->addTab(scrolled(page(1, 4)), QStringLiteral("Option Page I"));
    pages->addTab(scrolled(page(5, 8)), QStringLiteral("Option Page II"));
    pages->addTab(scrolled(page(9, 10)), QStringLiteral("Option Page III"));

    saveButton = new QPushButton(QStringLiteral("SAVE"), this);
    saveButton->setFixedSize(157, SaveButtonHeight);
    saveButton->setDefault(true);
    speedLabel = new QLabel(this);
    speedLabel->setObjectName(QStringLiteral("speedLabel"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *pictureRow = new QVBoxLayout;
    pictureRow->setContentsMargins(0, PictureMargin, 0, PictureMargin);
    pictureRow->addWidget(picture);
    layout->addLayout(pictureRow);
    layout->addWidget(pages, 1);
    auto *saveRow = new QHBoxLayout;
    saveRow->setContentsMargins(0, SaveButtonMargin, 0, SaveButtonMargin);
    saveRow->addStretch();
    saveRow->addWidget(saveButton);
    saveRow->addStretch();
    layout->addLayout(saveRow);
    layout->addWidget(speedLabel);

    connect(saveButton, &QPushButton::clicked, this, [this] {
        if (m_engine)
            m_engine->SaveOptionChoices();
    });
    m_speedTimer->setInterval(1000);
    connect(m_speedTimer, &QTimer::timeout, this, [this] {
        speedLabel->setText(net::speedLabelWhileTransferring(
            m_context.connections.channel(net::TransferChannelId::Background).transferSpeed()));
    });
}

void OptionsWindow::showOptions(const OptionChoices &choices)
{
    fill(choices);
    support::orderTabsByLayout(this); // the new choices, in the order they are shown
    pages->setCurrentIndex(0);
    sizeToPanels();
    support::bringToFront(this); // centred on the window it was opened from
}

void OptionsWindow::fill(const OptionChoices &choices)
{
    for (int o = 1; o <= OptionCount; ++o) {
        const OptionChoice &choice = choices[o - 1];
        group(o)->setTitle(choice.title);
        group(o)->setItems(choice.items, choice.selected);
    }
    // The first five panels fit their groups; the later ones keep their size.
    for (int i = 1; i <= SizedPanelCount; ++i) {
        support::ChoiceGroup *left = group(2 * i - 1);
        support::ChoiceGroup *right = group(2 * i);
        left->setVisible(!left->items().isEmpty());
        right->setVisible(!right->items().isEmpty());
        if (const int height = panelHeight(int(std::max(left->items().size(), right->items().size()))); height > 0)
            panel(i)->setFixedHeight(height);
    }
    // Every panel is at least as tall as its groups' choices need (longer texts, larger fonts).
    for (int i = 1; i <= PanelCount; ++i)
        panel(i)->setFixedHeight(std::max(panel(i)->height(), panel(i)->sizeHint().height()));
    for (int i = 2; i <= PanelCount; ++i)
        panel(i)->setVisible(!group(2 * i - 1)->items().isEmpty() || !group(2 * i)->items().isEmpty());
    panel(1)->setVisible(true);
    pages->setTabVisible(1, !group(9)->items().isEmpty());
    pages->setTabVisible(2, !group(17)->items().isEmpty());
}

// The window is as high as the picture (once one shows), SAVE and the visible panels of page 1
// need.
void OptionsWindow::sizeToPanels()
{
    int height = (picture->isHidden() ? 0 : PictureHeight) + SaveButtonHeight + 2 * SaveButtonMargin + 30;
    for (int i = 1; i <= 4; ++i) {
        if (!panel(i)->isHidden())
            height += panel(i)->height() + 50;
    }
    resize(width(), height);
}

void OptionsWindow::closeOptions()
{
    picture->clear();
    picture->hide();
    close();
}

// The first speed appears a second after the start. Stopping also clears the label, so the last
// value does not remain.
void OptionsWindow::setDownloadSpeedDisplay(bool running)
{
    if (running) {
        m_speedTimer->start();
    } else {
        m_speedTimer->stop();
        speedLabel->clear();
    }
}

void OptionsWindow::showChoicePicture(int o, int position)
{
    if (!m_engine)
        return;
    m_engine->selectChoice(o, position);
    const QString path = m_engine->OptionPicture(o, position);
    if (path.isEmpty())
        return;
    const QPixmap pixmap(path);
    if (pixmap.isNull()) // an unreadable picture leaves the previous one
        return;
    picture->setPixmap(pixmap);
    if (picture->isHidden()) { // the picture area takes room only once the options have a picture
        picture->show();
        resize(width(), height() + PictureHeight);
    }
}

void OptionsWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimized window is
    // restored; only a show by the program reports to the engine.
    if (event->spontaneous() || !m_engine)
        return;
    // After the window is painted: connecting may take a while.
    QTimer::singleShot(0, this, [this] {
        // Checked again, as the window may have been closed before the timer fires.
        if (isVisible() && m_engine)
            m_engine->optionsShown();
    });
}

void OptionsWindow::closeEvent(QCloseEvent *event)
{
    picture->clear();
    picture->hide();
    event->accept();
    // Hidden before the engine re-enables the main window, which stays locked while this shows.
    hide();
    if (m_engine)
        m_engine->optionsClosed();
}

// Pressing the mouse on the picture drags the window.
bool OptionsWindow::eventFilter(QObject *watched, QEvent *event)
{
    // windowHandle is null until the native window exists, and without it there is nothing to
    // move.
    if (watched == picture && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && windowHandle()) {
        // From here the window system carries out the move.
        windowHandle()->startSystemMove();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace options
