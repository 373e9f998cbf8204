#pragma once

#include "Server/PythonRuntime.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A command of the server's own command-line tool, typed in a terminal: the
// resolved interpreter with `-m vorn.cli` and the command's words unchanged,
// in the server's environment less what belongs to supervision (no
// VORN_SUPERVISED; only the extra PATH folders that exist), with the base path
// in force exported as VORN_BASE_PATH.
struct ServerCommandLine {
    QString program;
    QStringList arguments;  // what follows the program: -m vorn.cli, then the words
    QProcessEnvironment environment;

    // The interpreter's arguments that name the server's module.
    static QStringList moduleArguments();

    // Resolves the running application's runtime and base path; throws
    // PythonRuntime::ResolutionError when no interpreter is found.
    static ServerCommandLine make(const QStringList& words);
    static ServerCommandLine make(const PythonRuntime& runtime, const QStringList& words, const QString& basePath);
};
