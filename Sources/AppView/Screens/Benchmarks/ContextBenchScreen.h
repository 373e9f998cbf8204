#pragma once

#include <QWidget>

class AppServices;
class ContextBenchConfiguration;
class ContextBenchScreenVM;
class MessageBanner;
class QVBoxLayout;

// The Context benchmark section: the header, the run form, the card of a run
// under way, the error banner and the result. It keeps no benchmark state: it
// shows the one long-lived view model and hands the user's actions to it.
class ContextBenchScreen : public QWidget {
    Q_OBJECT
public:
    ContextBenchScreen(AppServices& services, ContextBenchScreenVM& vm, QWidget* parent = nullptr);

    ContextBenchConfiguration* configuration() const { return config; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void selectionChanged();
    void showRun();
    void showResult();

    AppServices& services;
    ContextBenchScreenVM& vm;
    QString shownModelId;
    ContextBenchConfiguration* config;
    QVBoxLayout* progressSlot;
    MessageBanner* messages;
    QVBoxLayout* resultSlot;
};
