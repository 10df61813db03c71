// The decoding every line file goes through (byte-order marks, code page, line ends), and writing
// the lines back in the encoding they were read in.
#include "fuzz_check.h"

#include "support/text_file.h"

using support::TextEncoding;
using support::TextFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const TextFile file = TextFile::decode(fuzz::bytes(data, size));
    for (const QString &line : file.lines)
        FUZZ_CHECK(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')));

    const QByteArray written = TextFile::encode(file.lines, file.encoding);
    const TextFile reread = TextFile::decode(written);
    FUZZ_CHECK(reread.encoding == file.encoding);
    FUZZ_CHECK(reread.lines.size() == file.lines.size());
    if (file.encoding == TextEncoding::Ansi) {
        // A character the code page lacks is written as '?', so only the second writing must
        // repeat the first.
        FUZZ_CHECK(TextFile::encode(reread.lines, reread.encoding) == written);
    } else {
        FUZZ_CHECK(reread.lines == file.lines);
    }
    return 0;
}
