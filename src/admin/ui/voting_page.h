/*
 * Binds an AdminPage to Page::Voting, leaving all behaviour to the base class.
 */
#pragma once

#include "admin/ui/admin_page.h"

namespace admin {

// "Voting": vote results.
class VotingPage : public AdminPage
{
public:
    explicit VotingPage(core::AppContext &context, QWidget *parent = nullptr)
        : AdminPage(context, Page::Voting, parent)
    { }
};

} // namespace admin
