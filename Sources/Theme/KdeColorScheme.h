#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QPalette>
#include <QString>

#include <optional>

// The colour scheme of a KDE Plasma session, followed while the application
// runs. Qt reads the scheme from `kdeglobals` once at start-up, so a switch
// between Breeze and Breeze Dark would leave every open window in the old
// colours; this watches the file (Plasma replaces it whole, so its folder is
// watched too) and, when its colour groups change, makes the new palette the
// application's, which the theme follows. Main thread only.
class KdeColorScheme : public QObject {
    Q_OBJECT
public:
    // Follows `path` (the user's kdeglobals by default).
    explicit KdeColorScheme(QString path = defaultPath(), QObject* parent = nullptr);

    // Whether the session is a KDE one (XDG_CURRENT_DESKTOP names KDE): only
    // there does the palette come from kdeglobals.
    static bool desktopIsKde();
    static QString defaultPath();
    // The palette the colour groups of a kdeglobals text describe; nullopt
    // where it names no window colours.
    static std::optional<QPalette> paletteFrom(const QByteArray& kdeglobals);

signals:
    // The new palette has been made the application's.
    void applied();

private:
    void watch();
    void reread();

    QString m_path;
    QFileSystemWatcher m_watcher;
    QByteArray m_colours;  // the colour groups last seen
};
