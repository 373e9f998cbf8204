#pragma once

#include "Menubar/MenubarDesktop.h"

#include <QPointer>

class QMessageBox;

// The desktop as the tray uses it: the default browser and file manager
// (through xdg-open), the clipboard and the About box.
class MenubarDesktopServices : public MenubarDesktop {
public:
    ~MenubarDesktopServices() override;
    void openURL(const QUrl& url) override;
    void showFile(const QString& path, const QString& fallbackFolder) override;
    void copyText(const QString& text) override;
    void showAbout() override;

private:
    QPointer<QMessageBox> m_about;
};
