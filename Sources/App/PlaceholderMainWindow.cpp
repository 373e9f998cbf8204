/*
 * Shows one line with the server's state, host and port, rebuilt from AppServices whenever the
 * state or the configuration changes.
 */
#include "App/PlaceholderMainWindow.h"

#include "AppView/AppServices.h"
#include "Shared/Localized.h"

PlaceholderMainWindow::PlaceholderMainWindow(AppServices& services, QWidget* parent)
    : ShellMessageWindow(localized("main.placeholder.title", "Vorn", "Heading of the main window"), {},
                         localized("main.placeholder.close", "Close", "Button that closes the main window"),
                         [this] { close(); }, parent)
    , m_services(services)
{
    connect(&services, &AppServices::serverStateChanged, this, &PlaceholderMainWindow::refresh);
    connect(&services, &AppServices::configChanged, this, &PlaceholderMainWindow::refresh);
    // The base class got an empty message, and the signals report only later changes, so the first
    // text is set here.
    refresh();
}

void PlaceholderMainWindow::refresh()
{
    const AppConfig& config = m_services.config();
    // The two-string arg() fills %1 and %2 in one pass, which leaves %3 for the port.
    setMessage(localized("main.placeholder.state", "Server: %1 at %2:%3",
                         "Main window line; %1 is the server state, %2 the host, %3 the port")
                   .arg(m_services.serverState().name(), AppConfig::connectableHost(config.bindAddress))
                   .arg(config.port));
}
