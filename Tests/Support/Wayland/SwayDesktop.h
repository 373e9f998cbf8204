#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// A private Wayland desktop for one test: sway running headless (pixman, no
// input devices) as an unprivileged user, since sway refuses root, with its
// own runtime folder. Clients reach it through the absolute socket path, so
// they keep their own XDG_RUNTIME_DIR. `unavailable()` says why it could not
// start (a test skips with it).
class SwayDesktop {
public:
    explicit SwayDesktop(const char* resolution = "1600x1000");
    ~SwayDesktop();
    SwayDesktop(const SwayDesktop&) = delete;
    SwayDesktop& operator=(const SwayDesktop&) = delete;

    const QString& unavailable() const { return m_unavailable; }
    // WAYLAND_DISPLAY for a client: the compositor's socket, absolute.
    const QString& socket() const { return m_socket; }

    // swaymsg's answer to `arguments` (a command or `-t get_tree`), parsed.
    QJsonValue message(const QStringList& arguments) const;
    bool command(const QString& text) const;
    QJsonObject tree() const { return message({QStringLiteral("-t"), QStringLiteral("get_tree")}).toObject(); }
    QJsonArray workspaces() const { return message({QStringLiteral("-t"), QStringLiteral("get_workspaces")}).toArray(); }

    // The first window (a node with a pid) whose `name` is `title`.
    std::optional<QJsonObject> window(const QString& title) const;
    // The windows of the process `pid`, and their titles.
    QList<QJsonObject> windowsOf(qint64 pid) const;
    QStringList titlesOf(qint64 pid) const;
    // A click of the seat's pointer at `at` on the output, as a user's.
    bool click(QPoint at) const;
    // The workspace holding the window titled `title`.
    std::optional<QJsonObject> workspaceOf(const QString& title) const;
    // The whole output as a PNG at `path` (grim).
    bool screenshot(const QString& path) const;
    // A virtual keyboard that lasts until the desktop ends (wtype), so the
    // seat has a keyboard whose focus moves between windows.
    bool addKeyboard();
    // The environment of a client of this desktop.
    QProcessEnvironment clientEnvironment() const;
    // DISPLAY for an X11 client through sway's Xwayland (started on the first
    // connection), which lets this test's user in; empty if it has none.
    QString x11Display() const;

private:
    QTemporaryDir m_dir;
    QProcess m_sway;
    QProcess m_keyboard;
    QString m_runtime;
    QString m_socket;
    QString m_ipc;
    QString m_unavailable;
};
