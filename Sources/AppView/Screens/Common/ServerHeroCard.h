#pragma once

#include "Server/ServerProcess.h"
#include "Theme/Components/StatusPill.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class AppServices;
class QHBoxLayout;
class ServerScreenVM;
class StatusPill;
class ThemeText;
struct AppConfig;

// The card at the top of the Server and Status screens: the logo, "Vorn" with
// the version, the server's state as a pill, where it listens or why it
// failed, and Start / Stop / Restart. Every action goes through the lifecycle
// queue, whose busy state disables the buttons. With a Server screen model,
// Restart carries its changed port and listen address, and errors show in its
// footer; without one, errors go to the error sink when one is set.
class ServerHeroCard : public QWidget {
    Q_OBJECT

public:
    ServerHeroCard(AppServices& services, ServerScreenVM* vm, QWidget* parent = nullptr);

    // Where the errors of Start, Stop and Restart are shown without a Server
    // screen model (the Status screen's footer).
    void setErrorSink(std::function<void(const QString&)> sink) { errorSink = std::move(sink); }
    // Start Server, as its button does; a failure goes where the card's errors go.
    QCoro::Task<> runStart();

    static QString title(const QString& version);
    static StatusPill::Status pillStatus(const ServerProcess::State& state);
    static QString subtitle(const ServerProcess::State& state, const AppConfig& config);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void rebuildButtons();
    QCoro::Task<> runStop();
    QCoro::Task<> runRestart();
    void showError(const std::exception& error);

    AppServices& services;
    ServerScreenVM* vm;
    std::function<void(const QString&)> errorSink;
    StatusPill* pill;
    ThemeText* titleText;
    ThemeText* subtitleText;
    QHBoxLayout* buttons;
    std::optional<ServerProcess::State::Kind> shownButtonsFor;
    bool shownBusy = false;
};
