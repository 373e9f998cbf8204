/*
 * Carries out the tray's desktop requests through Qt: addresses and folders go to the desktop's
 * own handlers, text goes to the clipboard, and a single About box is created on demand.
 */
#include "Menubar/MenubarDesktopServices.h"

#include "Shared/Localized.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>

MenubarDesktopServices::~MenubarDesktopServices()
{
    // The box has no parent, so it is freed here. If it was closed earlier, the QPointer is
    // already null and the delete does nothing.
    delete m_about;
}

void MenubarDesktopServices::openURL(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

void MenubarDesktopServices::showFile(const QString& path, const QString& fallbackFolder)
{
    // File managers differ in how they select a file; opening its folder works everywhere.
    const QFileInfo file(path);
    QDesktopServices::openUrl(QUrl::fromLocalFile(file.exists() ? file.absolutePath() : fallbackFolder));
}

void MenubarDesktopServices::copyText(const QString& text)
{
    QApplication::clipboard()->setText(text);
}

void MenubarDesktopServices::showAbout()
{
    // Closing the box deletes it and clears the QPointer, so the next call builds a new one; a box
    // still open is just brought forward.
    if (!m_about) {
        m_about = new QMessageBox(QMessageBox::NoIcon, localized("menubar.item.about", "About Vorn"),
                                  QStringLiteral("<b>%1</b>").arg(QApplication::applicationDisplayName()));
        m_about->setAttribute(Qt::WA_DeleteOnClose);
        m_about->setInformativeText(localized("menubar.about.version", "Version %1").arg(QApplication::applicationVersion()));
        m_about->setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    }
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}
