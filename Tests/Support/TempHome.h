#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <optional>

// A fresh home folder for one test: HOME and the XDG folders point into a
// temporary folder, and the Vorn variables that would redirect the base path
// or the server are cleared. Everything is restored when it goes out of scope.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return m_dir.path(); }
    QString dataHome() const;    // $XDG_DATA_HOME
    QString configHome() const;  // $XDG_CONFIG_HOME
    QString file(const QString& relative) const { return m_dir.filePath(relative); }

    // Sets (or with nullopt clears) a variable until this home ends.
    void setEnv(const char* name, std::optional<QByteArray> value);

    // Moves the whole process into a temporary home that lives until exit.
    // Called once by the test main, before Qt reads any path.
    static void isolateProcess();

private:
    QTemporaryDir m_dir;
    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};
