#include "AppView/Screens/Server/ServerEndpointsList.h"

#include "AppView/Utils/ServerEndpointURL.h"
#include "Shared/Localized.h"
#include "Theme/Components/CodeChip.h"
#include "Theme/Components/Row.h"

namespace {

struct Endpoint {
    QString label;
    QString path;
};

QList<Endpoint> endpoints()
{
    return {
        {localized("server.endpoint.openai", "OpenAI-compatible"), QStringLiteral("/v1")},
        {localized("server.endpoint.anthropic", "Anthropic / Claude Code"), QString()},
        {localized("server.endpoint.health", "Health probe"), QStringLiteral("/health")},
        {localized("server.endpoint.metrics", "Metrics (Prometheus)"), QStringLiteral("/metrics")},
    };
}

}

ServerEndpointsList::ServerEndpointsList(QWidget* parent)
    : ListGroup({}, parent)
{
    const QList<Endpoint> list = endpoints();
    for (int i = 0; i < list.size(); ++i) {
        auto* chip = new CodeChip(QString());
        chip->setProperty("path", list[i].path);
        chips << chip;
        addRow(new Row(list[i].label, std::nullopt, std::nullopt, i == list.size() - 1, chip));
    }
    setEndpoint(QStringLiteral("127.0.0.1"), 8000);
}

void ServerEndpointsList::setEndpoint(const QString& host, qint64 port)
{
    for (CodeChip* chip : chips)
        chip->setValue(serverEndpointURL(host, port, chip->property("path").toString()));
}

QStringList ServerEndpointsList::addresses() const
{
    QStringList values;
    for (const CodeChip* chip : chips)
        values << chip->value();
    return values;
}
