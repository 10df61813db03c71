#include "admin/ui/promo_server_log_page.h"

#include "admin/server_log_editor.h"
#include "admin/ui/console_controls.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace admin {

namespace {

QStringList memoLines(const QPlainTextEdit *memo)
{
    const QString text = memo->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

} // namespace

PromoServerLogPage::PromoServerLogPage(core::AppContext &context, QWidget *parent)
    : AdminPage(context, Page::PromoServerLog, parent)
    , Memo13(named(new QPlainTextEdit(this), "Memo13"))
    , load(consoleButton(this, "LoadServerLog", QStringLiteral("Load")))
    , save(consoleButton(this, "SaveServerLog", QStringLiteral("Save changes")))
    , m_editor(new ServerLogEditor(context, this))
{
    Memo13->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(load);
    buttons->addWidget(save);
    buttons->addStretch();
    pageLayout()->addLayout(buttons);
    pageLayout()->addWidget(Memo13, 1);
    connect(load, &QPushButton::clicked, m_editor, &ServerLogEditor::Load);
    connect(m_editor, &ServerLogEditor::loaded, this,
        [this](const QStringList &lines) { Memo13->setPlainText(lines.join(QLatin1Char('\n'))); });
    connect(save, &QPushButton::clicked, this, [this] { m_editor->Save(memoLines(Memo13)); });
    disableWhileBusy(m_editor, {load, save});
}

PromoServerLogPage::~PromoServerLogPage()
{
    endTool(m_editor);
}

} // namespace admin
