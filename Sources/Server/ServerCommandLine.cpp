#include "Server/ServerCommandLine.h"

#include "Config/AppConfig.h"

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
    QProcessEnvironment environment = runtime.makeEnvironment();
    environment.insert(QStringLiteral("VORN_BASE_PATH"), basePath);
    return {runtime.executable, moduleArguments() + words, environment};
}
