#pragma once

#include "Net/VORNClient.h"
#include "Server/PythonRuntime.h"
#include "Welcome/WelcomeDesktop.h"
#include "Welcome/WelcomeServices.h"

#include <QList>
#include <QUrl>

#include <memory>
#include <vector>

// The wizard's services over real parts: a real client and real supervisors
// running the development server, owned here as the application would own them.
class WelcomeTestServices : public WelcomeServices {
public:
    WelcomeTestServices();
    ~WelcomeTestServices() override;

    AppConfig config() const override { return current; }
    void adoptConfig(const AppConfig& config) override;
    VORNClient& client() override { return apiClient; }
    ServerProcess* createServer(const AppConfig& config) override;
    void bind(ServerProcess* server) override { bound = server; }
    QCoro::Task<ServerProcess::StartResult> start(ServerProcess* server) override;
    QCoro::Task<> discard(ServerProcess* server) override;

    AppConfig current;
    VORNClient apiClient;
    PythonRuntime runtime;
    ServerProcess* bound = nullptr;
    std::vector<std::unique_ptr<ServerProcess>> servers;
    int discarded = 0;
};

// Answers the folder chooser from a queue and records what the browser got.
class WelcomeTestDesktop : public WelcomeDesktop {
public:
    std::optional<QString> chooseFolder(const QString&, const QString&, const QString&) override { return nextFolder; }
    QCoro::Task<Opening> openURL(QUrl url) override
    {
        opened.append(url);
        co_return answer;
    }

    Opening answer = Opening::opened;

    std::optional<QString> nextFolder;
    QList<QUrl> opened;
};
