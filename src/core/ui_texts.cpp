/*
 * Supplies the built-in English interface texts as one ordered list, in which a text is identified
 * by its position alone.
 */
#include "core/ui_texts.h"

namespace core {

QStringList UiTexts::defaults()
{
    // The list carries no keys, so inserting, removing or moving an entry changes the index of
    // those after it and has to be matched wherever texts are looked up by position. Counting from
    // 0, "DLC : " is 0 and "Cancel" is 27. The entry without text at 13 still takes a place and
    // keeps the next one at 14. Some texts end in a space or colon because a value is meant to
    // follow.
    return {
        QStringLiteral("DLC : "),
        QStringLiteral("Source: "),
        QStringLiteral("Developer: "),
        QStringLiteral("Upload Date: "),
        QStringLiteral("Uploader: "),
        QStringLiteral("Start cleaning now ?"),
        QStringLiteral("Noting selected for cleaning!!! Please select min. 1 \"File Category\" "),
        QStringLiteral("Finished !"),
        QStringLiteral("XVM not found... Please Install first: XVM default"),
        QStringLiteral("Please select a option: "),
        QStringLiteral("not found!"),
        QStringLiteral("Database is up to date ! (Click here for changes)"),
        QStringLiteral("Installing OK. Lets Play"),
        QString(),
        QStringLiteral("    doesnt exists! Wrong WoT Path?"),
        QStringLiteral("1.Close ALL Programs! 2.Start WoT  3.Click on OK (here this Message)"),
        QStringLiteral("Do you want really UNINSTALL Varnok and all Mods?"),
        QStringLiteral("OK, all Data has been deleted. You can now delete the Varnok.exe"),
        QStringLiteral("This will load the last installed Mods. (This restore all Mods if you have deleted "
                       "the \"mods\" or \"res_mods\" folder in Game directory)"),
        QStringLiteral("This Mod is not XVM compatible!"),
        QStringLiteral("Please restart Varnok!"),
        QStringLiteral("ERROR: Server replay File not found on the Server. Please select one of your own Replays"),
        QStringLiteral("This mod cannot be used. Is incompatible with: "),
        QStringLiteral("Donation in last 3 Month: "),
        QStringLiteral("Save changes before exit?"),
        QStringLiteral("Yes"),
        QStringLiteral("No"),
        QStringLiteral("Cancel"),
    };
}

} // namespace core
