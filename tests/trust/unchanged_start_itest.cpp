// Whole program starts of a verifying player when the signed index says little or nothing
// changed: what the start asks the server for, and that a cheap answer hides no damage.
#include "signed_world.h"

namespace {

// What the server was asked for since offset in its log: every command that names a file, a
// folder's listing or a size, with its argument ("RETR /Brelan4/Varnok/Index.txt").
QStringList requestsSince(const QString &log, qsizetype offset)
{
    static const QRegularExpression request("<- ((?:RETR|SIZE|LIST|MLSD|NLST|MDTM|STOR|APPE|DELE|RNFR|RNTO|MKD|RMD)\\b.*)$",
        QRegularExpression::MultilineOption);
    QStringList requests;
    for (auto it = request.globalMatch(log.mid(offset)); it.hasNext();)
        requests << it.next().captured(1).trimmed();
    return requests;
}

} // namespace

TEST_F(SignedCatalogue, ExploreRequests)
{
    const QString first = start();
    ASSERT_TRUE(first.contains("INFO: Index.txt accepted")) << first.toStdString();
    const qsizetype offset = server->log().size();
    const QString again = start();
    EXPECT_FALSE(again.contains("ERROR")) << again.toStdString();
    const QStringList requests = requestsSince(server->log(), offset);
    EXPECT_EQ(requests, QStringList()) << requests.join("\n").toStdString();
}
