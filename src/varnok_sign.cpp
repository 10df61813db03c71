/*
 * Runs the signing tool on the process's arguments and returns its result as exit code.
 */
#include "update/sign_tool.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return update::runSignTool(QCoreApplication::arguments(), out, err);
}
