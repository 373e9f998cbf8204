/*
 * Finds the Python interpreter for the server and builds the environment it runs in. An executable
 * named by VORN_PYTHON_OVERRIDE wins; otherwise the folders under the bundle's Contents are tried
 * in order and the first executable interpreter is taken. Each path looked at is collected, so
 * that a failed search can report them in its exception. makeEnvironment then lays the chosen
 * runtime's folders over the application's own environment.
 */
#include "Server/PythonRuntime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString kRuntimeFolder = QStringLiteral("cpython-3.11");
const QString kInterpreter = QStringLiteral("cpython-3.11/bin/python3");
const QString kSitePackages = QStringLiteral("framework-mlx-base/lib/python3.11/site-packages");

bool isExecutableFile(const QString& path)
{
    // QFileInfo follows symbolic links, so a python3 that links to the real binary passes, while a
    // folder with execute permission does not.
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QStringList candidateRoots(const QString& bundle)
{
    const QDir contents(QDir(bundle).filePath(QStringLiteral("Contents")));
    return {contents.filePath(QStringLiteral("Resources/Python")),
            contents.filePath(QStringLiteral("Python")),
            contents.filePath(QStringLiteral("Frameworks"))};
}

std::optional<PythonRuntime> overrideRuntime(QStringList& tried)
{
    const QString value = qEnvironmentVariable("VORN_PYTHON_OVERRIDE");
    if (value.isEmpty())
        return std::nullopt;
    // Recorded before the check, so an override that is rejected still appears in the error's list
    // when the bundle has no interpreter either.
    tried << value;
    const QString path = QFileInfo(value).absoluteFilePath();
    if (!isExecutableFile(path))
        return std::nullopt;
    // With no module folders and no home, makeEnvironment leaves PYTHONPATH and PYTHONHOME as
    // inherited, and the chosen interpreter uses its own library.
    return PythonRuntime{path, PythonRuntime::defaultHomebrewPaths(), {}, std::nullopt, false};
}

// Folders missing from PATH go in front, keeping the list's own order.
QString extendedPath(QString path, const QStringList& folders)
{
    // Walking backwards while prepending keeps the list's order: a PATH of /usr/bin with the
    // default folders becomes /opt/homebrew/bin:/opt/homebrew/sbin:/usr/local/bin:/usr/bin.
    for (auto it = folders.crbegin(); it != folders.crend(); ++it) {
        if (path.contains(*it))
            continue;
        // An empty PATH gets no colon, since an empty entry would stand for the current directory.
        path = path.isEmpty() ? *it : *it + QLatin1Char(':') + path;
    }
    return path;
}

}

// The base class is initialized first, so the message is joined before the list is moved into the
// member.
PythonRuntime::ResolutionError::ResolutionError(QStringList triedPaths)
    : VornError(QStringLiteral("Python runtime not found. Tried: ") + triedPaths.join(QStringLiteral(", ")))
    , m_triedPaths(std::move(triedPaths))
{
}

QStringList PythonRuntime::defaultHomebrewPaths()
{
    return {QStringLiteral("/opt/homebrew/bin"), QStringLiteral("/opt/homebrew/sbin"), QStringLiteral("/usr/local/bin")};
}

QString PythonRuntime::bundlePath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../.."));
}

PythonRuntime PythonRuntime::resolve()
{
    return resolve(bundlePath());
}

PythonRuntime PythonRuntime::resolve(const QString& bundle)
{
    QStringList tried;
    if (auto runtime = overrideRuntime(tried))
        return *runtime;

    const QString resources = QDir(bundle).filePath(QStringLiteral("Contents/Resources"));
    for (const QString& root : candidateRoots(bundle)) {
        const QString interpreter = QDir(root).filePath(kInterpreter);
        tried << interpreter;
        if (!isExecutableFile(interpreter))
            continue;
        // The home and site-packages come from the same root as the interpreter, while
        // Contents/Resources leads the module folders whichever root was chosen.
        return PythonRuntime{interpreter,
                             defaultHomebrewPaths(),
                             {resources, QDir(root).filePath(kSitePackages)},
                             QDir(root).filePath(kRuntimeFolder),
                             true};
    }
    throw ResolutionError(tried);
}

QProcessEnvironment PythonRuntime::makeEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORN_SUPERVISED"), QStringLiteral("menubar"));
    // A value the user has already set is kept, unlike VORN_SUPERVISED, which is overwritten.
    if (!env.contains(QStringLiteral("MallocSpaceEfficient")))
        env.insert(QStringLiteral("MallocSpaceEfficient"), QStringLiteral("1"));
    env.insert(QStringLiteral("PATH"), extendedPath(env.value(QStringLiteral("PATH")), homebrewPaths));

    if (!pythonPath.isEmpty()) {
        // The runtime's own folders come before inherited ones, so its modules win over others of
        // the same name.
        QString joined = pythonPath.join(QLatin1Char(':'));
        const QString inherited = env.value(QStringLiteral("PYTHONPATH"));
        if (!inherited.isEmpty())
            joined += QLatin1Char(':') + inherited;
        env.insert(QStringLiteral("PYTHONPATH"), joined);
    }
    if (pythonHome) {
        env.insert(QStringLiteral("PYTHONHOME"), *pythonHome);
        // Keeps Python from writing .pyc files into the application's bundle.
        env.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    }
    return env;
}
