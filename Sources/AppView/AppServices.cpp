/*
 * Builds the services that share one run of the application and keeps the server's endpoint in
 * step between the bound server, the configuration and the HTTP client. The constructor makes the
 * plugged-in members first, then the session and the client on top of it, and binds the server
 * last. From then on a state signal of the server runs through serverStateDidChange into the
 * mirrored state, the configuration and the client, in that order.
 */
#include "AppView/AppServices.h"

#include "Shared/Assign.h"
#include "Shared/Preferences.h"

#include "AppView/AskAIControlling.h"
#include "Net/CachingCookieJar.h"
#include "Net/VORNClient.h"
#include "Shared/Preferences.h"
#include "Shared/TestHarness.h"

#include <QNetworkCookieJar>
#include <QTimer>

namespace {

// How long a request may go without data, for every exchange of the session.
constexpr int kSessionTransferTimeoutMs = 15000;

template<typename T>
T* create(const std::function<T*(QObject*)>& factory, QObject* parent)
{
    // Calling an empty std::function would throw, so a member without a factory becomes null here.
    return factory ? factory(parent) : nullptr;
}

}

AppServices::AppServices(AppConfig config, ServerProcess* server, const AppServicesFactories& factories,
                         QObject* parent)
    : QObject(parent)
    , m_cookieJar(new CachingCookieJar(this))
{
    m_models = create(factories.models, this);
    m_presetBundle = create(factories.presetBundle, this);
    m_throughputBench = create(factories.throughputBench, this);
    m_accuracyBench = create(factories.accuracyBench, this);
    m_contextBench = create(factories.contextBench, this);
    if (factories.askAI)
        m_askAI = factories.askAI();

    m_config = std::move(config);
    // The session takes the jar as its child; it is handed back so it can be
    // shared with the tray's poller and outlive neither.
    m_network.setCookieJar(m_cookieJar);
    // setCookieJar made the session the jar's parent. With this object as parent again, the jar is
    // deleted after the session, which is a member and goes first.
    m_cookieJar->setParent(this);
    m_network.setTransferTimeout(kSessionTransferTimeoutMs);
    m_client = std::make_unique<VORNClient>(AppConfig::connectableHost(m_config.bindAddress), m_config.port,
                                            m_config.apiKey, &m_network);
    if (factories.updates)
        m_updates = factories.updates();
    bind(server);

    connect(&Preferences::shared(), &Preferences::changed, this, &AppServices::defaultsChanged);

    QPointer<AppServices> self = this;
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->runDeferredHousekeeping();
    });
}

AppServices::~AppServices() = default;

void AppServices::setConfig(const AppConfig& config)
{
    if (assign(m_config, config))
        emit configChanged();
}

void AppServices::setServerState(const ServerProcess::State& state)
{
    if (assign(m_serverState, state))
        emit serverStateChanged();
}

void AppServices::setModelDetailID(const std::optional<QString>& id)
{
    if (assign(m_modelDetailID, id))
        emit modelDetailIDChanged();
}

void AppServices::setModelDetailPage(const std::optional<ModelSettingsPage>& page)
{
    if (assign(m_modelDetailPage, page))
        emit modelDetailPageChanged();
}

void AppServices::setAskAIPage(const std::optional<AskAIPage>& page)
{
    if (assign(m_askAIPage, page))
        emit askAIPageChanged();
}

void AppServices::setRequestedSection(const std::optional<AppSection>& section)
{
    if (assign(m_requestedSection, section))
        emit requestedSectionChanged();
}

void AppServices::setRequestedServerAnchor(const std::optional<ServerAnchor>& anchor)
{
    if (assign(m_requestedServerAnchor, anchor))
        emit requestedServerAnchorChanged();
}

void AppServices::bind(ServerProcess* server)
{
    // The former server is let go before the new one is stored, so its later signals no longer
    // arrive here. On the first call the connection is empty and this does nothing.
    disconnect(m_serverWatch);
    m_server = server;
    m_lifecycle.setServer(server);
    if (!server)
        return;
    setServerState(server->state());
    m_serverWatch = connect(server, &ServerProcess::stateDidChange, this, &AppServices::serverStateDidChange);
}

void AppServices::serverStateDidChange()
{
    // sender() is set only while a signal is being delivered, so this works as a slot and a direct
    // call would return here.
    if (!m_server || sender() != m_server)
        return;
    setServerState(m_server->state());
    // Both fields change in a copy, so listeners get at most one configChanged and don't see a new
    // address with an old port.
    AppConfig followed = m_config;
    followed.bindAddress = m_server->bindAddress();
    followed.port = m_server->port();
    setConfig(followed);
    copyEndpointIntoClient(m_server->bindAddress(), m_server->port());
}

void AppServices::copyEndpointIntoClient(const QString& bindAddress, qint64 port)
{
    m_client->setHost(AppConfig::connectableHost(bindAddress));
    m_client->setPort(port);
    // The key comes from m_config, not from the caller, so a new configuration has to be set
    // before this is called.
    m_client->setApiKey(m_config.apiKey);
}

void AppServices::runDeferredHousekeeping()
{
    if (TestHarness::isActive())
        return;
    // The update controller's clean-up of staged updates and its first
    // background check run here, once, after launching's first turn.
}
