#pragma once

#include <QString>

namespace admin {

// The publishing page's XVM check boxes keep their marker ("NOT_XVM_COMP" or "OPEN_XVM") in the
// XVM line of the mod's working option definition Admin/Templates/<n>.opt3, made as a full empty
// definition when missing. An empty marker empties that line of an existing definition and makes
// none. Throws support::Error (also for a text that is no mod number).
void SetTemplateXvmMarker(const QString &dataDir, const QString &modNumber, const QString &marker);

} // namespace admin
