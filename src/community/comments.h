#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace core {
struct AppContext;
}

namespace community {

// What the comments window shows for a mod without comments.
extern const QString NoComments; // "No Comments..."
// The text box's placeholder, which is never sent.
extern const QString YourTextPlaceholder; // "Your Text"
inline constexpr int MaxCommentLength = 400;

// True for a text "Send " may upload: not empty and not the placeholder, also when followed by
// blanks or line breaks.
bool isSendableComment(const QString &text);

// The comments of a mod (<n>Comments.txt in ServerRoot) and, for administrators, its
// description (<n>Info.txt, <n>Info-<Language>.txt). The server work runs on the details
// connection: the main connection belongs to the install while one runs. UI thread only.
class Comments
{
public:
    explicit Comments(core::AppContext &context);

    // <n>Comments.txt fetched into TXT\; {NoComments} when the server has none or the transfer
    // failed (the local copy is deleted then).
    QStringList LoadComments(const QString &modNumber);

    // The description file's own lines, without what the details panel appends:
    // TXT\<n>Info-<language>.txt when it exists, else TXT\<n>Info.txt.
    QStringList DescriptionText(const QString &modNumber) const;

    // "Send ": adds an empty line (unless the file is new), the date and the text to a fresh copy
    // of the server's <n>Comments.txt, so comments sent meanwhile stay. Returns the lines the
    // server holds afterwards. Throws support::Error.
    QStringList SendComment(const QString &modNumber, const QString &text, const QDate &date);

    // "ADMIN SAVE": the description as <n>Info.txt (no language chosen) or
    // <n>Info-<language>.txt and the comments as <n>Comments.txt, each UTF-16 with byte-order
    // mark; the library's copies follow. Throws support::Error.
    void AdminSave(
        const QString &modNumber, const QString &language, const QStringList &description, const QStringList &comments);

private:
    void upload(const QString &temporaryName, const QStringList &lines, const QString &serverName);

    core::AppContext &m_context;
};

} // namespace community
