/*
 * Shows pages of choice groups in tabs and passes what the player does to the logic object. The
 * constructor makes the widgets once, with the groups empty and hidden; loadStarted clears them,
 * fillGroup and its neighbours fill them, and loadFinished shows the pages. Clicks, keyboard focus
 * in group 1 and the hover timers lead to m_logic, which is null until setLogic is called, so it
 * is tested before use. The view methods bring positions, pictures and bold captions back to the
 * screen. Position and zoom travel through the signals of the settings store.
 */
#include "xvm/ui/xvm_settings_window.h"

#include "core/app_context.h"
#include "support/ui/choice_group.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace xvm {

namespace {

// The picture's width and the layout's margin of 2 on either side: 2 + 197 + 2 = 201.
constexpr int PicturePanelWidth = 201;
constexpr int PictureWidth = 197;
constexpr int PictureHeight = 130;
constexpr int GroupMargin = 6;
constexpr int ZoomSize = 22;
const QString DefaultMessage = QStringLiteral("No compatible XVM Version found ! Install first XVM");

// The zoom pictures: a letter with a plus or a minus, in the theme's text colour.
QPixmap zoomPicture(const QWidget *owner, bool larger)
{
    QPixmap pixmap(ZoomSize, ZoomSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(owner->palette().color(QPalette::WindowText));
    QFont font = owner->font();
    font.setPixelSize(larger ? 16 : 12);
    font.setBold(true);
    painter.setFont(font);
    // The letter is centred in the left 15 pixels (22 - 7). The sign gets a box 9 wide and 13 high
    // in the top right corner, starting at 13, so the two boxes overlap by 2 pixels.
    painter.drawText(QRect(0, 0, ZoomSize - 7, ZoomSize), Qt::AlignCenter, QStringLiteral("A"));
    painter.drawText(QRect(ZoomSize - 9, 0, 9, ZoomSize / 2 + 2), Qt::AlignCenter,
        larger ? QStringLiteral("+") : QStringLiteral("-"));
    return pixmap;
}

} // namespace

XvmSettingsWindow::XvmSettingsWindow(core::AppContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_context(context)
{
    setObjectName(QStringLiteral("TForm6"));
    setWindowTitle(QStringLiteral(" XVM Settings"));
    resize(1137, 595);

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    pages->setDocumentMode(true); // flat tabs
    // Three columns of 310 and 4 more make 934 pixels, plus room for a scroll bar; a wider window
    // does not stretch the tabs beyond that.
    pages->setMaximumWidth(ColumnsPerPage * ColumnWidth + 4 + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    pages->setUsesScrollButtons(true);
    for (int p = 1; p <= PageCount; ++p) {
        auto *page = new QWidget;
        auto *columns = new QHBoxLayout(page);
        columns->setContentsMargins(0, 0, 0, 0);
        columns->setSpacing(0);
        for (int c = 1; c <= ColumnsPerPage; ++c) {
            auto *column = new QWidget(page);
            column->setFixedWidth(ColumnWidth);
            auto *stack = new QVBoxLayout(column);
            stack->setContentsMargins(GroupMargin, 0, GroupMargin, 0);
            stack->setSpacing(0);
            auto *heading = new QLabel(column);
            heading->setFixedHeight(HeadingHeight);
            QFont bold = heading->font();
            bold.setBold(true);
            heading->setFont(bold);
            stack->addWidget(heading);
            // Page 2, column 1 goes to (2 - 1) * 3 + 1 - 1 = 3. columnHeading repeats this sum
            // with the 3 written out, so the two must change together.
            m_headings[(p - 1) * ColumnsPerPage + c - 1] = heading;
            // The page's records are walked once per column and only those that belong to it are
            // taken, so the groups stand in record order from top to bottom.
            for (int i = 1; i <= RecordsPerPage; ++i) {
                if (columnOf(i) != c)
                    continue;
                const int n = groupNumber(p, i);
                auto *g = new support::ChoiceGroup(QStringLiteral("Radiogroup%1").arg(n), column);
                g->hide();
                // n is copied, since the local is gone by the time of a click. m_logic is read at
                // the click, because setLogic can run only after this constructor.
                connect(g, &support::ChoiceGroup::choiceClicked, this, [this, n](int position) {
                    if (m_logic)
                        m_logic->choose(n, position);
                });
                stack->addWidget(g);
                // Group numbers count from 1 and the array from 0; group(n) makes the same shift.
                m_groups[n - 1] = g;
            }
            stack->addStretch();
            columns->addWidget(column);
        }
        // A page scrolls where the screen is narrower or lower than its columns.
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // The scroll area becomes the owner of the page, and the tab widget that of the scroll
        // area, so both could be made without a parent.
        scroll->setWidget(page);
        pages->addTab(scroll, QString());
    }
    for (int p = 1; p <= PageCount; ++p) {
        auto *timer = new QTimer(this);
        timer->setInterval(HoverIntervalMs);
        connect(timer, &QTimer::timeout, this, [this, p] { hoverTick(p); });
        m_hoverTimers[p - 1] = timer;
    }
    // Connected after the tabs are added, so the page change that the first addTab causes does not
    // arrive here. Tab indexes count from 0 and pages from 1; an index of -1 becomes page 0, which
    // startHover turns away.
    connect(pages, &QTabWidget::currentChanged, this, [this](int index) { startHover(index + 1); });

    saveButton = new QPushButton(QStringLiteral("save and close"), this);
    saveButton->setEnabled(false);
    connect(saveButton, &QPushButton::clicked, this, [this] {
        if (m_logic)
            m_logic->SaveAndClose();
    });
    setSelector = new QComboBox(this);
    setSelector->hide();
    // activated is sent only for a choice by the user, so setCurrentIndex in loadStarted does not
    // set off another load.
    connect(setSelector, &QComboBox::activated, this, [this](int index) {
        if (m_logic)
            m_logic->LoadXvmSettings(setSelector->itemText(index));
    });

    zoomIn = new QLabel(this);
    zoomIn->setPixmap(zoomPicture(this, true));
    zoomOut = new QLabel(this);
    zoomOut->setPixmap(zoomPicture(this, false));
    for (QLabel *zoom : {zoomIn, zoomOut}) {
        zoom->setCursor(Qt::PointingHandCursor);
        // A QLabel has no clicked signal, so eventFilter waits for the mouse release instead.
        zoom->installEventFilter(this);
    }
    picturePanel = new QWidget(this);
    picturePanel->setFixedWidth(PicturePanelWidth);
    picturePanel->hide();
    upperPicture = new QLabel(picturePanel);
    lowerPicture = new QLabel(picturePanel);
    auto *pictures = new QVBoxLayout(picturePanel);
    pictures->setContentsMargins(2, 0, 2, 0);
    for (QLabel *picture : {upperPicture, lowerPicture}) {
        picture->setFixedSize(PictureWidth, PictureHeight);
        picture->setAlignment(Qt::AlignCenter);
        pictures->addWidget(picture);
    }
    pictures->addStretch();

    auto *zoomRow = new QHBoxLayout;
    zoomRow->addStretch();
    zoomRow->addWidget(zoomIn);
    zoomRow->addWidget(zoomOut);
    auto *right = new QVBoxLayout;
    right->addLayout(zoomRow);
    right->addWidget(picturePanel);
    right->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(pages, 1);
    top->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(saveButton, 0, Qt::AlignHCenter);

    // This panel and the message panel are in no layout: they lie over the other widgets, and
    // placeOverlays gives them their size. The filled background hides what is beneath.
    progressPanel = new QLabel(this);
    progressPanel->setObjectName(QStringLiteral("progressPanel"));
    progressPanel->setAlignment(Qt::AlignCenter);
    progressPanel->setAutoFillBackground(true);
    QFont bold = progressPanel->font();
    bold.setBold(true);
    progressPanel->setFont(bold);
    progressPanel->hide();
    messagePanel = new QLabel(DefaultMessage, this);
    messagePanel->setObjectName(QStringLiteral("messagePanel"));
    messagePanel->setAlignment(Qt::AlignCenter);
    messagePanel->setWordWrap(true);
    messagePanel->setAutoFillBackground(true);
    messagePanel->hide();

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // Group 1's action also runs when it gets the keyboard focus.
        const auto inGroup1 = [this](QWidget *w) { return w && (w == group(1) || group(1)->isAncestorOf(w)); };
        // Focus that moves between the buttons inside group 1 does not count, only focus that
        // comes in from elsewhere.
        if (m_logic && inGroup1(now) && !inGroup1(old))
            m_logic->ApplyXvmChoice(1);
    });

    core::SettingsStore &settings = context.settings;
    connect(&settings, &core::SettingsStore::applied, this, [this, &settings] {
        const core::SettingsValues &v = settings.values();
        // Without a stored position the window is left where it is.
        if (v.xvmPos)
            move(*v.xvmPos);
        setFontZoom(v.xvmFontZoom);
    });
    connect(&settings, &core::SettingsStore::aboutToSave, this, [this, &settings] {
        // The store is brought up to date just before it saves, so moving, resizing and zooming
        // need not write to it as they happen.
        settings.values().xvmPos = pos();
        settings.values().xvmSize = size();
        settings.values().xvmFontZoom = m_fontZoom;
    });
    setFontZoom(m_fontZoom);
}

// ---- the view ----

void XvmSettingsWindow::showWindow()
{
    show();
    raise();
    activateWindow();
}

void XvmSettingsWindow::closeWindow()
{
    close();
}

void XvmSettingsWindow::showMessagePanel(bool shown)
{
    // The language's text for the message, once a language has changed it.
    const QString text = m_context.uiTexts[core::UiTexts::XvmNotFound];
    messagePanel->setText(text == core::UiTexts::defaults().value(core::UiTexts::XvmNotFound) ? DefaultMessage : text);
    messagePanel->setVisible(shown);
    // The panel has to be placed and raised each time, since other widgets of the window may lie
    // above it.
    if (shown) {
        placeOverlays();
        messagePanel->raise();
    }
}

void XvmSettingsWindow::showProgress(const QString &text)
{
    progressPanel->setText(text);
    placeOverlays();
    progressPanel->show();
    progressPanel->raise();
    if (isVisible())
        progressPanel->repaint(); // the load runs on this thread: paint each step now
}

void XvmSettingsWindow::hideProgress(const QString &text)
{
    progressPanel->setText(text);
    progressPanel->hide();
}

void XvmSettingsWindow::loadStarted(const QString &config)
{
    // findText gives -1 for a name that is not in the list yet, so loading the same configuration
    // twice adds it once.
    if (setSelector->findText(config) < 0)
        setSelector->addItem(config);
    setSelector->setCurrentIndex(setSelector->findText(config));
    for (int n = GroupCount; n >= 1; --n) {
        group(n)->setItems({}, -1);
        group(n)->setTitle(QString());
        group(n)->hide();
        // This must come before applyGroupFont, which reads the flag to choose between a bold and
        // a plain caption.
        m_applied[n - 1] = false;
        applyGroupFont(n);
    }
    for (QTimer *timer : m_hoverTimers)
        timer->stop();
    // With the old key left in place, a pointer resting on the same spot after the load would
    // count as already treated.
    m_hoverKey.clear();
    pages->hide();
}

void XvmSettingsWindow::setColumnHeading(int page, int column, const QString &text)
{
    columnHeading(page, column)->setText(text);
}

void XvmSettingsWindow::setPageTab(int page, const QString &caption, bool shown)
{
    // An empty caption leaves the text of a shown tab as it was; a hidden tab takes the caption
    // even when it is empty.
    if (!caption.isEmpty() || !shown)
        pages->setTabText(page - 1, caption);
    pages->setTabVisible(page - 1, shown);
}

void XvmSettingsWindow::fillGroup(int n, const QString &caption, const QStringList &alternatives, bool shown)
{
    support::ChoiceGroup *g = group(n);
    g->setTitle(caption);
    // The index -1 leaves nothing chosen until setGroupPosition is called.
    g->setItems(alternatives, -1);
    g->setFixedHeight(GroupHeight(int(alternatives.size())));
    // The font comes after the items because applyGroupFont reaches only the buttons that exist at
    // that moment.
    applyGroupFont(n);
    g->setVisible(shown);
}

void XvmSettingsWindow::setGroupPosition(int n, int position)
{
    group(n)->setItemIndex(position);
}

void XvmSettingsWindow::markGroupApplied(int n)
{
    m_applied[n - 1] = true;
    applyGroupFont(n);
}

void XvmSettingsWindow::fitPage(int page)
{
    // The lowest group of the page's columns, in window coordinates.
    int lowest = 0;
    // A column is as high as its heading and its unhidden groups together, and the highest column
    // decides.
    for (int c = 1; c <= ColumnsPerPage; ++c) {
        int bottom = HeadingHeight;
        for (int i = 1; i <= RecordsPerPage; ++i) {
            // isHidden looks at the group's own state. isVisible would be false for groups on a
            // page that is not in front, or while the pages are hidden during a load.
            if (columnOf(i) == c && !group(groupNumber(page, i))->isHidden())
                bottom += group(groupNumber(page, i))->height();
        }
        lowest = std::max(lowest, bottom);
    }
    // The heights so far count from the top of a page; the top of the tab widget and the height of
    // its tab bar turn them into window coordinates.
    lowest += pages->geometry().top() + pages->tabBar()->sizeHint().height();
    // How far below the lowest group the window ends differs by page, as the player knows it.
    const int need = page == 1 ? 100 : page <= 3 ? 100 : 300;
    const int grow = page == 1 ? 150 : 260;
    // The window grows here but does not shrink. On page 1 with lowest at 500, a height of 595 is
    // under 600 and becomes 650. On page 4 with lowest at 300, 595 is under 600 too, but 300 + 260
    // is only 560, so max keeps 595.
    if (height() < lowest + need)
        resize(width(), std::max(height(), lowest + grow));
}

void XvmSettingsWindow::showPictures(const QString &upper, const QString &lower)
{
    const auto show = [](QLabel *label, const QString &path) {
        // The proportions are kept: a picture of 394 by 200 becomes 197 by 100 and stands centred
        // in its label.
        label->setPixmap(
            QPixmap(path).scaled(PictureWidth, PictureHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        label->setToolTip(path);
        label->setVisible(true);
    };
    // Without an upper picture both labels are emptied, whatever lower holds, but they are not
    // hidden and so keep their place.
    if (upper.isEmpty()) {
        for (QLabel *label : {upperPicture, lowerPicture}) {
            label->clear();
            label->setToolTip(QString());
        }
        return;
    }
    show(upperPicture, upper);
    if (lower.isEmpty())
        lowerPicture->hide();
    else
        show(lowerPicture, lower);
}

void XvmSettingsWindow::setSaveEnabled(bool enabled)
{
    saveButton->setEnabled(enabled);
}

void XvmSettingsWindow::loadFinished()
{
    // When this changes the page, startHover is called while the pages are still hidden and does
    // nothing; when page 1 is already in front, no signal comes at all. That is why the timer is
    // started directly at the end.
    pages->setCurrentIndex(0);
    pages->show();
    messagePanel->hide();
    progressPanel->hide();
    picturePanel->show();
    startHover(1);
}

// ---- zoom, fonts, overlays ----

void XvmSettingsWindow::setFontZoom(int pointSize)
{
    // The limits hold for stored values as well as for clicks, and keep the size above zero, as
    // QFont requires.
    m_fontZoom = std::clamp(pointSize, 4, 40);
    for (int n = 1; n <= GroupCount; ++n)
        applyGroupFont(n);
}

// The group's font at the zoom's size; only the caption turns bold once the action has run.
void XvmSettingsWindow::applyGroupFont(int n)
{
    support::ChoiceGroup *g = group(n);
    QFont font = g->font();
    font.setPointSize(m_fontZoom);
    font.setBold(m_applied[n - 1]);
    g->setFont(font);
    // Child widgets inherit the bold weight of the group's font, so the buttons get a plain one of
    // their own afterwards.
    font.setBold(false);
    for (QAbstractButton *button : g->findChildren<QAbstractButton *>())
        button->setFont(font);
}

void XvmSettingsWindow::placeOverlays()
{
    messagePanel->setGeometry(rect());
    // Progress covers just the columns, 3 * 310 = 930 pixels wide and as high as the pages. Before
    // the pages have a size it takes the whole window.
    progressPanel->setGeometry(pages->geometry().isValid() && pages->width() > 0
            ? QRect(pages->geometry().topLeft(), QSize(ColumnsPerPage * ColumnWidth, pages->height()))
            : rect());
}

void XvmSettingsWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

bool XvmSettingsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && (watched == zoomIn || watched == zoomOut)) {
        // setFontZoom keeps the limits, so a click at 40 or at 4 changes nothing further in that
        // direction.
        setFontZoom(m_fontZoom + (watched == zoomIn ? 1 : -1));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void XvmSettingsWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    for (QTimer *timer : m_hoverTimers)
        timer->stop();
    // Qt hides the window after this event, so it is still visible here when it really closes.
    // Closing a window that is already hidden sends the event too, and then windowClosed must not
    // run again.
    if (m_logic && isVisible())
        m_logic->windowClosed();
}

// ---- hover preview ----

void XvmSettingsWindow::startHover(int page)
{
    // Pages stay hidden from loadStarted to loadFinished, so changing tabs in between starts no
    // timer.
    if (page >= 1 && page <= PageCount && !pages->isHidden())
        hoverTimer(page)->start();
}

void XvmSettingsWindow::hoverTick(int page)
{
    // A timer whose page is no longer in front stops itself at its next tick, so a change of tab
    // only has to start the new one.
    if (pages->currentIndex() != page - 1) {
        hoverTimer(page)->stop();
        return;
    }
    if (!isVisible() || !pages->isVisible() || !m_logic)
        return;
    const QPoint pointer = QCursor::pos();
    for (int i = 1; i <= RecordsPerPage; ++i) {
        support::ChoiceGroup *g = group(groupNumber(page, i));
        // QCursor::pos is in screen coordinates, so the group's rectangle is moved there before
        // the two are compared.
        if (!g->isVisible() || !QRect(g->mapToGlobal(QPoint(0, 0)), g->size()).contains(pointer))
            continue;
        const QString key = QStringLiteral("r%1").arg(i);
        // The pointer may rest on a group for many ticks, but the choice is applied only at the
        // first one. At 200 ms a tick, two seconds on r5 make one call instead of about ten; a
        // different key or a new load makes the next call possible.
        if (key != m_hoverKey) {
            m_hoverKey = key;
            m_logic->ApplyXvmChoice(groupNumber(page, i));
        }
        return;
    }
}

} // namespace xvm
