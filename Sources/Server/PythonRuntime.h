#pragma once

#include "Shared/VornError.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// The interpreter that runs the inference server, with the module folders and
// Python home it needs, and the environment the server child starts in.
struct PythonRuntime {
    QString executable;                  // absolute path of the interpreter
    QStringList homebrewPaths;           // folders put on the child's PATH
    QStringList pythonPath;              // module search folders; empty for an override
    std::optional<QString> pythonHome;   // absent for an override
    bool isBundled = false;

    bool operator==(const PythonRuntime&) const = default;

    // No executable interpreter was found; carries every path tried, in order.
    class ResolutionError : public VornError {
    public:
        explicit ResolutionError(QStringList triedPaths);
        const QStringList& triedPaths() const noexcept { return m_triedPaths; }

    private:
        QStringList m_triedPaths;
    };

    static QStringList defaultHomebrewPaths();

    // The running application's folder B (the executable is B/Contents/MacOS/vorn).
    static QString bundlePath();

    // VORN_PYTHON_OVERRIDE when it names an executable file, else the runtime
    // inside the bundle at `bundle` (the running application's by default).
    static PythonRuntime resolve();
    static PythonRuntime resolve(const QString& bundle);

    // The child's environment: the application's own, plus what the server needs.
    QProcessEnvironment makeEnvironment() const;
};
