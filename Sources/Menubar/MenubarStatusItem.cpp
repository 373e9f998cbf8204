#include "Menubar/MenubarStatusItem.h"

#include "AppView/AppServices.h"
#include "Shared/Log.h"
#include "Shared/VornError.h"

#include <QPointer>

namespace {

// Runs one lifecycle operation to its end, logging a refusal the way the menu words it.
QCoro::Task<> runLogged(QPointer<AppServices> services, const char* failure,
                        std::function<QCoro::Task<>(ServerLifecycle&)> operation)
{
    if (!services)
        co_return;
    try {
        auto running = operation(services->lifecycle());
        co_await running;
    } catch (const VornError& error) {
        qCWarning(lcMenubar).noquote() << failure << error.description();
    }
}

} // namespace

MenubarStatusItem::MenubarStatusItem(AppServices& services, ServerProcess* server, AppConfig config,
                                     std::optional<QString> lastError, MenubarController::Callbacks callbacks,
                                     QObject* parent)
    : QObject(parent)
    , m_controller(std::make_unique<MenubarController>(server, std::move(config), std::move(lastError),
                                                       &services.client(), &services.cookieJar(),
                                                       throughLifecycle(services, std::move(callbacks)), &m_desktop,
                                                       &m_alerts))
    , m_tray(std::make_unique<MenubarTray>(*m_controller))
{
}

MenubarStatusItem::~MenubarStatusItem() = default;

MenubarController::Callbacks MenubarStatusItem::throughLifecycle(AppServices& services,
                                                                 MenubarController::Callbacks callbacks)
{
    const QPointer<AppServices> weak(&services);
    callbacks.startServer = [weak] {
        runLogged(weak, "Vorn: start failed \u2014", [](ServerLifecycle& lifecycle) -> QCoro::Task<> {
            auto starting = lifecycle.start();
            co_await starting;
        });
    };
    callbacks.stopServer = [weak] {
        runLogged(weak, "Vorn: stop failed \u2014", [](ServerLifecycle& lifecycle) { return lifecycle.stop(); });
    };
    callbacks.forceRestartServer = [weak] {
        runLogged(weak, "Vorn: force-restart failed \u2014", [](ServerLifecycle& lifecycle) {
            // Inside its turn the server is called directly: the queue keeps others out meanwhile.
            return lifecycle.run([&lifecycle]() -> QCoro::Task<> {
                ServerProcess* server = lifecycle.server();
                if (!server)
                    co_return;
                auto restarting = server->forceRestart();
                co_await restarting;
            });
        });
    };
    return callbacks;
}
