/*
 * Redirects the home and XDG variables into a temporary folder through one shared routine that is
 * handed the way to set a variable. A test's own home passes setEnv, which remembers the earlier
 * value for the destructor to put back; the process-wide home writes directly and restores
 * nothing.
 */
#include "Support/TempHome.h"

#include <QDir>

#include <functional>

namespace {

// Keeps an unset variable (nullopt) apart from one set to an empty value, so that restoring unsets
// only the first.
std::optional<QByteArray> currentValue(const char* name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qgetenv(name);
}

void applyValue(const char* name, const std::optional<QByteArray>& value)
{
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

// Variables a developer's shell may carry that would lead a test to real files
// or a real server.
constexpr const char* kClearedVariables[] = {
    "VORN_BASE_PATH", "VORN_HOST", "VORN_PORT", "VORN_API_KEY",
    "VORN_PYTHON_OVERRIDE", "VORN_DEV_SERVER_SCRIPT", "VORN_STARTUP_NOTICE_PATH", "VORN_TEST_HARNESS",
};

void pointHomeAt(const QString& root, const std::function<void(const char*, std::optional<QByteArray>)>& set)
{
    const QDir dir(root);
    for (const char* sub : {"data", "config", "cache", "state"})
        dir.mkpath(QString::fromLatin1(sub));
    set("HOME", QFile::encodeName(root));
    set("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    set("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    set("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
    set("XDG_STATE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("state"))));
    for (const char* name : kClearedVariables)
        set(name, std::nullopt);
}

}

TempHome::TempHome()
{
    pointHomeAt(m_dir.path(), [this](const char* name, std::optional<QByteArray> value) { setEnv(name, std::move(value)); });
}

TempHome::~TempHome()
{
    for (const auto& [name, value] : m_saved)
        applyValue(name.constData(), value);
}

QString TempHome::dataHome() const { return m_dir.filePath(QStringLiteral("data")); }
QString TempHome::configHome() const { return m_dir.filePath(QStringLiteral("config")); }

void TempHome::setEnv(const char* name, std::optional<QByteArray> value)
{
    // try_emplace keeps the first value saved: if a variable held "a" and is set to "b" and then
    // "c", the second call finds the name already there, and "a" is what comes back.
    m_saved.try_emplace(QByteArray(name), currentValue(name));
    applyValue(name, value);
}

void TempHome::isolateProcess()
{
    // Static, so the folder outlives this call and is removed at exit.
    static QTemporaryDir processHome;
    pointHomeAt(processHome.path(), [](const char* name, std::optional<QByteArray> value) { applyValue(name, value); });
}
