#pragma once

#include "options/option_definition.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace core {
struct AppContext;
}

namespace net {
class FtpConnection;
}

namespace options {

// The mod the publisher edits, as the upload page holds it.
struct EditedMod
{
    QString modNumber; // names Admin/Templates/<n>.opt3 and the option pictures
    QString modName; // shown only
    QString modsFolder; // the published mods or res_mods folder; BreConfig lies beside it
};

// One modification row as the editor shows it: the action's position in the action list
// (0 "Disabled", 1 "Edit a File (String Replace)", 2 "Replace a File ...").
struct EditorRow
{
    int action = 0;
    QString newValue;
    QString target;
    QString lineNumber;
};

// The fields of one alternative's block. A number that a loaded file holds in a form the lists
// cannot show is nullopt: the window then keeps what its list shows (the action becomes
// "Disabled").
struct EditorBlock
{
    QString title;
    std::optional<int> inputKind; // 0 to 4, "Radiogroup" = 1
    QString name;
    std::array<EditorRow, ModificationCount> rows;
    std::optional<int> preselection; // 0 "NON DEFAULT", 1 to 10; read in alternative 1 only
};

inline constexpr int InputKindCount = 5;
inline constexpr int ActionCount = 3;

// The publisher's option definition editor: it writes Admin/Templates/<n>.opt3 block by block,
// copies replacement files into the mod's BreConfig/F2R tree and keeps the option pictures on
// the server. One call per action of the window; messages go through the prompter. Server
// work uses the main connection in ServerRoot. UI thread only.
class OptionEditor
{
public:
    explicit OptionEditor(core::AppContext &context);

    // "Edit Options" of the upload page: refuses a mod without number ("No ID") or without a
    // published folder ("NO mods / res_mods Folder!"), else makes BreConfig/F2R and
    // BreConfig/S2R beside that folder and takes the mod, with no option chosen yet.
    bool open(const EditedMod &mod);

    struct Shown
    {
        bool enabled = true; // "ENABLED OPTIONS FOR THIS MOD"
        QString youEdit; // the "YOU EDIT: " label
    };
    // Show: loads Admin/Templates/<n>.opt3, creating it ("ENABLED" and 11000 empty lines)
    // when missing. nullopt (after a message) when it can neither be read nor created.
    std::optional<Shown> show();

    // Option selector change: the option's title (line +0 of its first alternative).
    QString selectOption(int o);
    // Option-of-option selector change: the block's fields. Needs an option.
    EditorBlock selectAlternative(int k);
    // The preview of the chosen alternative: the local picture, empty when there is none.
    QString picturePath() const;

    // True once show() has the mod's definition; until then every action does nothing.
    bool opened() const { return m_opened; }
    int option() const { return m_option; }
    int alternative() const { return m_alternative; }
    const EditedMod &mod() const { return m_mod; }
    const OptionDefinition &definition() const { return m_definition; }

    // "SAVE the Options": line 0 from the box and, with an alternative chosen, its block from
    // the fields; then the file, and " OK saved ". False (after a message) when it cannot be
    // written.
    bool save(bool enabled, const EditorBlock &fields);

    // A click into row m's "String/File [NEW]" field while its action replaces a file: the
    // picked file goes to BreConfig/F2R/<o>/<k>/<m>/ beside the mod's folder, replacing what
    // was there. Returns the field's new text: the path relative to the mod's library folder, or
    // the picked path when the copy failed (after a message). nullopt: nothing changed (no
    // alternative chosen, or the picker cancelled).
    std::optional<QString> pickReplacementFile(int m);

    // "Add/Replace": a picked picture becomes Admin/TemplatesIMG/<n>-OPT<o><k>.jpg and goes to
    // the server under that name. True when it did.
    bool addPicture();
    // "Remove": the alternative's picture leaves the publisher's copies and the server; "OK".
    // A failure ends it with a log line only.
    bool removePicture();
    // "remove options from server": deletes <n>.opt3 on the server; the local template stays.
    void removeOptionsFromServer();

private:
    QString templatesFolder() const;
    QString templatePath() const;
    QString pictureName() const;
    QString workingRoot() const;
    bool connectMain();
    // Runs writes on the main connection, then brings the signed index up to date for what
    // they changed, also when they failed (their error then follows).
    void writeOnServer(const std::function<void(net::FtpConnection &)> &writes);

    core::AppContext &m_context;
    EditedMod m_mod;
    OptionDefinition m_definition;
    bool m_opened = false;
    int m_option = 0; // 0: none chosen
    int m_alternative = 0;
};

// The fields of block (o, k) as the editor shows them, and the block they save as.
EditorBlock EditorFields(const OptionDefinition &definition, int o, int k);
OptionBlock SavedBlock(const EditorBlock &fields);

} // namespace options
