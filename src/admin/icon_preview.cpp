/*
 * Supplies the fixed layout of the icon preview and reads the panel's size fields. The box list is
 * put together from column and row positions on first use and shared from then on.
 */
#include "admin/icon_preview.h"

#include "support/error.h"

#include <QStringList>

namespace admin {

const QList<IconBox> &IconBoxes()
{
    // Built once by the lambda on the first call; the returned reference stays valid for the rest
    // of the run.
    static const QList<IconBox> boxes = [] {
        const int left[] = {26, 136, 246, 356, 466};
        const int top[] = {52, 98, 138, 186, 234, 282};
        const QStringList columns[] = {
            {"germany-G25_PzII_Luchs.png", "germany-G27_VK3001P.png", "germany-G58_VK4502P.png",
                "germany-G44_JagdTiger.png", "germany-G95_Pz_Sfl_IVb.png", "germany-G77_PzIV_Schmalturm.png"},
            {"usa-A03_M3_Stuart.png", "usa-A07_T20.png", "usa-A11_T29.png", "usa-A14_T30.png", "usa-A18_M41.png",
                "usa-A101_M56.png"},
            {"france-F50_FCM36_20t.png", "france-F44_Somua_S35.png", "france-F10_AMX_50B.png", "france-F34_ARL_V39.png",
                "france-F21_Lorraine39_L_AM.png", "france-F65_FCM_50t.png"},
            {"ussr-R109_T54S.png", "ussr-R20_T-44.png", "ussr-R72_T150.png", "ussr-R53_Object_704.png",
                "ussr-R51_Object_212.png", "ussr-R95_Object_907.png"},
            {"uk-GB03_Cruiser_Mk_I.png", "uk-GB06_Vickers_Medium_Mk_III.png", "uk-GB08_Churchill_I.png",
                "uk-GB45_Achilles_IIC.png", "uk-GB29_Crusader_5inch.png", "uk-GB48_FV215b_183.png"},
        };
        QList<IconBox> all;
        // The limits must match the arrays above, five columns of six names. A box ends up at
        // index column * 6 + row: column 4, row 1 is index 25, placed at (466, 96).
        for (int column = 0; column < 5; ++column) {
            for (int row = 0; row < 6; ++row) {
                // The fifth column's second box stands two pixels higher.
                const int y = column == 4 && row == 1 ? 96 : top[row];
                all.append({columns[column].at(row), QPoint(left[column], y)});
            }
        }
        return all;
    }();
    return boxes;
}

int PanelSize(const QString &text)
{
    bool ok = false;
    // Surrounding blanks are accepted, so " 80 " gives 80. Empty text, "80px" and numbers too
    // large for an int fail; a negative number passes, so a caller that needs a positive size has
    // to test for it.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw support::Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

} // namespace admin
