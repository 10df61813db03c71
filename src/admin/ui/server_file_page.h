#pragma once

#include "admin/server_config_generator.h"
#include "admin/ui/admin_page.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace support {
class ChoiceGroup;
}

namespace admin {

// "Server File": the form that writes a server configuration file default.gcf, which turns
// the program into a client of the operator's own server. The checks and the file are the
// generator's; the page reads the form and asks where to save.
class ServerFilePage : public AdminPage
{
    Q_OBJECT
public:
    explicit ServerFilePage(core::AppContext &context, QWidget *parent = nullptr);

    ServerConfigForm form() const;

    QLineEdit *Edit27, *Edit15, *Edit16, *Edit17, *Edit18, *Edit19, *Edit22, *Edit20, *Edit26;
    support::ChoiceGroup *RadioGroup4;
    QPushButton *Button18, *Button11;
    QPlainTextEdit *Memo7;

private:
    void protectionChosen(int position);
    void createFile();
};

} // namespace admin
