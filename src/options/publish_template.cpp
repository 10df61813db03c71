/*
 * Converts the upload form to and from a text file in which a line's position alone says which
 * field it holds, so load and save must keep the same order.
 */
#include "options/publish_template.h"

namespace options {

namespace {
constexpr int TemplateLineCount = 16;
}

PublishTemplate PublishTemplate::load(const QString &path)
{
    const support::TextFile file = support::TextFile::read(path);
    // value gives an empty string for an index past the end, so a short file leaves the later
    // flags false.
    const auto line = [&file](int index) { return file.lines.value(index); };
    PublishTemplate t;
    t.modName = line(0);
    t.uploader = line(1);
    t.developer = line(2);
    t.developerLink = line(3);
    t.videoLink = line(4);
    t.modsFolder = line(5);
    t.secondModsFolder = line(6);
    t.modNumber = line(7);
    t.category = line(8);
    t.optional = line(9) == QLatin1String("1");
    for (int i = 0; i < 3; ++i)
        t.previewPictures[i] = line(10 + i);
    t.opensXvmWindow = line(13) == QLatin1String("XvmWinON");
    t.notXvmCompatible = line(14) == QLatin1String("notxvmcomp");
    // Kept so that save writes the file back in the encoding it was read in.
    t.encoding = file.encoding;
    return t;
}

void PublishTemplate::save(const QString &path) const
{
    QStringList lines = {modName, uploader, developer, developerLink, videoLink, modsFolder, secondModsFolder,
        modNumber, category, optional ? QStringLiteral("1") : QStringLiteral("0")};
    for (const QString &picture : previewPictures)
        lines.append(picture);
    lines.append(opensXvmWindow ? QStringLiteral("XvmWinON") : QStringLiteral("XvmWinOFF"));
    lines.append(notXvmCompatible ? QStringLiteral("notxvmcomp") : QStringLiteral("xvmpcomp"));
    // Ten fields, three pictures, two flags and this blank line make 16; load does not read it.
    lines.append(QString());
    Q_ASSERT(lines.size() == TemplateLineCount);
    support::TextFile::write(path, lines, encoding);
}

} // namespace options
