/*
 * Shows the first-run message with the path of the expected settings file and turns the window's
 * close into the willClose signal. The button calls close() too, so both ways out pass through the
 * same event filter and need no separate handling.
 */
#include "App/NoConfigurationWindow.h"

#include "App/ShellMessageWindow.h"
#include "AppView/AppServices.h"
#include "Shared/Localized.h"

#include <QDir>
#include <QEvent>

NoConfigurationWindow::NoConfigurationWindow(AppServices& services, QObject* parent)
    : WelcomeFlow(parent)
{
    const QString settings = QDir(services.config().basePath).filePath(QStringLiteral("settings.json"));
    // The button's action reads m_window only when it runs, by which time the assignment is done.
    m_window = std::make_unique<ShellMessageWindow>(
        localized("welcome.no_configuration.title", "No configuration yet",
                  "Heading of the first-run window when no server configuration exists"),
        localized("welcome.no_configuration.message",
                  "Vorn found no server configuration at %1, so no server was started. "
                  "Closing this window quits Vorn.",
                  "Message of the first-run window; %1 is the configuration file's path")
            .arg(QDir::toNativeSeparators(settings)),
        localized("welcome.no_configuration.quit", "Quit Vorn", "Button of the first-run window"),
        [this] { m_window->close(); });
    m_window->setObjectName(QStringLiteral("welcome"));
    m_window->installEventFilter(this);
}

NoConfigurationWindow::~NoConfigurationWindow() = default;

void NoConfigurationWindow::show()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

bool NoConfigurationWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The Close event arrives before the window is hidden, so receivers of willClose run while it
    // is still visible. Returning false then lets the close go on.
    if (watched == m_window.get() && event->type() == QEvent::Close)
        emit willClose();
    return false;
}
