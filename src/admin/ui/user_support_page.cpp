#include "admin/ui/user_support_page.h"

#include "admin/ticket_rebuild.h"
#include "admin/user_support.h"
#include "core/app_context.h"
#include "library/ui/picture_view.h"
#include "support/prompter.h"
#include "support/ui/choice_group.h"

#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace admin {

namespace {

constexpr int SupportOn = 0, SupportOff = 1;

template <class T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

UserSupportPage::UserSupportPage(core::AppContext &context, QWidget *parent)
    : AdminPage(context, Page::UserSupport, parent)
    , Label46(named(new QLabel(QStringLiteral("User Uploads (Python.log) click here for load list"), this), "Label46"))
    , ListBox4(named(new QListWidget(this), "ListBox4"))
    , Button30(named(new QPushButton(QStringLiteral("delete selected"), this), "Button30"))
    , Button31(named(new QPushButton(QStringLiteral("Open Log File"), this), "Button31"))
    , RadioGroup9(new support::ChoiceGroup(QStringLiteral("RadioGroup9"), this))
    , Memo22(named(new QPlainTextEdit(this), "Memo22"))
    , Image10(named(new library::PictureView(this), "Image10"))
    , Button89(named(new QPushButton(QStringLiteral("open User ZIP"), this), "Button89"))
    , Button76(named(
          new QPushButton(
              QStringLiteral("Load the User Config 2 VN !! For Testing User config (Cleaninstall will do)"), this),
          "Button76"))
    , m_support(new UserSupport(context, this))
{
    Label46->setCursor(Qt::PointingHandCursor);
    Label46->installEventFilter(this);
    ListBox4->setEnabled(false);
    RadioGroup9->setTitle(QStringLiteral("Support Function for Users"));
    RadioGroup9->setItems({QStringLiteral("ON"), QStringLiteral("OFF")}, -1);
    RadioGroup9->setEnabled(false); // display only
    Memo22->setReadOnly(true);
    Image10->setMinimumSize(240, 160);

    auto *grid = new QGridLayout;
    grid->addWidget(Label46, 0, 0, 1, 2);
    grid->addWidget(ListBox4, 1, 0, 4, 1);
    grid->addWidget(Button30, 5, 0);
    grid->addWidget(Button31, 1, 1);
    grid->addWidget(RadioGroup9, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("First 12 Lines of User Text"), this), 0, 2);
    grid->addWidget(Memo22, 1, 2, 2, 1);
    grid->addWidget(Image10, 3, 2, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("DB Click on Image to open .bmp external"), this), 5, 2);
    grid->addWidget(Button89, 3, 1);
    grid->addWidget(Button76, 6, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("(this will RECREATE the User Config on you WoT (it does NOT copy the "
                                              "Files from users to you)"),
                        this),
        7, 0, 1, 3);
    pageLayout()->addLayout(grid);

    connect(m_support, &UserSupport::listLoaded, this, &UserSupportPage::showTicketList);
    connect(ListBox4, &QListWidget::currentRowChanged, this, [this](int row) {
        const QString ticket = TicketAt(m_lines, row);
        if (ticket.isEmpty())
            return;
        Memo22->clear();
        m_support->ChooseTicket(ticket);
    });
    connect(m_support, &UserSupport::ticketShown, this,
        [this](const QString &ticket, const QStringList &excerpt, const QString &screenshot) {
            m_shownTicket = ticket;
            Memo22->setPlainText(excerpt.join(QLatin1Char('\n')));
            if (screenshot.isEmpty() || !Image10->load(screenshot))
                Image10->clear();
        });
    connect(Button30, &QPushButton::clicked, this, [this] {
        const QString ticket = chosenTicket();
        if (!ticket.isEmpty())
            m_support->DeleteTicket(ticket);
    });
    connect(Button31, &QPushButton::clicked, this, [this] {
        const QString ticket = chosenTicket();
        if (!ticket.isEmpty())
            m_context.platform.shell->open(m_support->localFile(ticket, QStringLiteral(".log")));
    });
    connect(Image10, &library::PictureView::clicked, this, &UserSupportPage::openScreenshot);
    connect(Image10, &library::PictureView::doubleClicked, this, &UserSupportPage::openScreenshot);
    connect(Button89, &QPushButton::clicked, this, [this] {
        const QString ticket = chosenTicket();
        if (ticket.isEmpty())
            return;
        Button89->setEnabled(false);
        m_support->OpenZip(ticket);
    });
    connect(m_support, &UserSupport::zipOpened, this, [this] { refreshButtons(); });
    connect(Button76, &QPushButton::clicked, this, [this] {
        const QString ticket = chosenTicket();
        if (!m_rebuild || ticket.isEmpty())
            return;
        m_rebuilding = true;
        refreshButtons();
        m_rebuild->Rebuild(ticket);
    });
    connect(m_support, &ConsoleAction::busyChanged, this, &UserSupportPage::refreshButtons);
    refreshButtons();
}

UserSupportPage::~UserSupportPage()
{
    m_support->disconnect(this);
    if (m_rebuild)
        m_rebuild->disconnect(this);
}

void UserSupportPage::setRebuildEngines(
    library::LibraryState &state, std::function<bool(const QString &choiceFile)> applyChoices)
{
    delete m_rebuild;
    m_rebuild = new TicketRebuild(m_context, state, std::move(applyChoices), this);
    connect(m_rebuild, &TicketRebuild::finished, this, [this] {
        m_rebuilding = false;
        refreshButtons();
    });
    refreshButtons();
}

void UserSupportPage::showTicketList(bool on, const QStringList &lines)
{
    m_lines = lines;
    const QString chosen = chosenTicket();
    const QSignalBlocker quiet(ListBox4);
    ListBox4->clear();
    ListBox4->addItems(lines);
    ListBox4->setEnabled(on);
    RadioGroup9->setItemIndex(on ? SupportOn : SupportOff);
    for (int row = TicketListHeadLines; row < lines.size(); ++row) {
        if (!chosen.isEmpty() && TicketAt(lines, row) == chosen)
            ListBox4->setCurrentRow(row);
    }
    refreshButtons();
}

QString UserSupportPage::chosenTicket() const
{
    return TicketAt(m_lines, ListBox4->currentRow());
}

void UserSupportPage::openScreenshot()
{
    const QString ticket = chosenTicket();
    if (ticket.isEmpty()) {
        m_context.prompter.message(QStringLiteral("Select a entry"));
        return;
    }
    m_context.platform.shell->open(m_support->localFile(ticket, QStringLiteral(".bmp")));
}

void UserSupportPage::refreshButtons()
{
    const bool idle = !m_support->busy() && !m_rebuilding;
    for (QPushButton *button : {Button30, Button31, Button89})
        button->setEnabled(idle);
    Button76->setEnabled(idle && m_rebuild);
}

bool UserSupportPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label46 && event->type() == QEvent::MouseButtonRelease) {
        m_support->LoadList();
        return true;
    }
    return AdminPage::eventFilter(watched, event);
}

} // namespace admin
