#include "Server/ServerCommandLine.h"

#include "Config/AppConfig.h"

#include <QFileInfo>

QStringList ServerCommandLine::moduleArguments()
{
    return {QStringLiteral("-m"), QStringLiteral("vorn.cli")};
}

ServerCommandLine ServerCommandLine::make(const QStringList& words)
{
    return make(PythonRuntime::resolve(), words, AppConfig::currentBasePath());
}

ServerCommandLine ServerCommandLine::make(const PythonRuntime& runtime, const QStringList& words,
                                          const QString& basePath)
{
    // Typed in a terminal, the command is nobody's child but the shell's: it is
    // not supervised, and only folders this machine has go on its PATH.
    PythonRuntime terminal = runtime;
    terminal.homebrewPaths.removeIf([](const QString& folder) { return !QFileInfo(folder).isDir(); });
    QProcessEnvironment environment = terminal.makeEnvironment();
    environment.remove(QStringLiteral("VORN_SUPERVISED"));
    environment.insert(QStringLiteral("VORN_BASE_PATH"), basePath);
    return {runtime.executable, moduleArguments() + words, environment};
}
