#pragma once

#include <QString>
#include <QUrl>

// What the tray asks of the desktop: browsers, the file manager, the
// clipboard and the About box. Tests record the calls instead.
class MenubarDesktop {
public:
    virtual ~MenubarDesktop() = default;
    // Hands the address to the default browser; never one that holds a key.
    virtual void openURL(const QUrl& url) = 0;
    // Shows the file in its folder when it exists, else opens `fallbackFolder`.
    virtual void showFile(const QString& path, const QString& fallbackFolder) = 0;
    virtual void copyText(const QString& text) = 0;
    virtual void showAbout() = 0;
};
