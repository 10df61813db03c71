/*
 * Checks each request to enter the admin console and passes the permitted ones to the view.
 * Without a view, or when AdminAccess refuses, an entry returns false before it touches the
 * window. Otherwise lists and templates are handed over first and showConsole() comes last, so the
 * console appears with its content in place.
 */
#include "admin/admin_console.h"

#include "core/app_context.h"
#include "library/mod_record.h"
#include "support/error.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QDir>
#include <QFileInfo>

namespace admin {

AdminConsole::AdminConsole(core::AppContext &context)
    : m_context(context)
{ }

void AdminConsole::setAccess(AdminAccess access)
{
    m_access = access;
    // The access is kept even without a view, but the pages are added only here, so setView() has
    // to come before this call.
    if (!m_view)
        return;
    m_view->addPages(m_access.pages());
    if (m_access.fullAdministrator())
        m_view->startSupportCounter();
}

bool AdminConsole::open(Page page)
{
    if (!m_view || !m_access.allows(page))
        return false;
    m_view->showConsole(page);
    return true;
}

bool AdminConsole::OpenAdminSettings(const QStringList &categories)
{
    if (!m_view || !m_access.fullAdministrator())
        return false;
    preparePublishing(categories);
    m_view->showConsole(std::nullopt);
    return true;
}

// Every way into the publishing page fills its lists the same way.
void AdminConsole::preparePublishing(const QStringList &categories)
{
    PublishingStart start;
    try {
        start.multiUseList = support::TextFile::read(
            support::resolveCaseInsensitive(m_context.DataDir, QStringLiteral("Admin/deff.txt")))
                                 .lines;
    } catch (const support::Error &) {
        // No list yet: the page starts with an empty one.
    }
    start.categories = categories;
    const QFileInfoList templates
        = QDir(support::resolveCaseInsensitive(m_context.DataDir, QStringLiteral("Admin/Templates")))
              .entryInfoList({QStringLiteral("*.amt")}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : templates)
        start.templates.append(file.completeBaseName());
    m_view->preparePublishing(start);
}

bool AdminConsole::OpenUploadTemplate(const QString &modNumber, const QStringList &categories)
{
    // The number is checked before the lists are filled, so a bad one leaves the publishing page
    // as it was.
    if (!m_view || !m_access.fullAdministrator() || !library::isModNumber(modNumber))
        return false;
    preparePublishing(categories);
    return LoadUploadTemplate(modNumber);
}

bool AdminConsole::LoadUploadTemplate(const QString &modNumber)
{
    if (!m_view || !m_access.fullAdministrator() || !library::isModNumber(modNumber))
        return false;
    m_view->loadUploadTemplate(modNumber);
    m_view->showConsole(Page::ModsManagement);
    return true;
}

bool AdminConsole::OpenLanguageEditor()
{
    return open(Page::Language);
}

bool AdminConsole::OpenSkinsPage()
{
    // A language administrator is neither restricted nor allowed the skins page, so open()
    // refuses.
    return open(m_access.restricted() ? Page::ServerFile : Page::Skins);
}

bool AdminConsole::OpenUserSupport()
{
    return m_access.fullAdministrator() && open(Page::UserSupport);
}

} // namespace admin
