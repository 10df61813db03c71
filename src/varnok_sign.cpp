/*
 * Offers the arguments to the index tool first and, when that returns a negative code, passes them
 * on to the signing tool.
 */
#include "trust/index_tool.h"
#include "update/sign_tool.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    if (const int code = trust::runIndexTool(arguments, out, err); code >= 0)
        return code;
    return update::runSignTool(arguments, out, err);
}
