#pragma once

#include "App/WelcomeFlow.h"

#include <memory>

class AppServices;
class ShellMessageWindow;

// The first-run window until the setup assistant exists: it says that no
// configuration exists yet and where Vorn looked. Closing it (or its button)
// ends the first run without a server, which quits the application.
class NoConfigurationWindow : public WelcomeFlow {
    Q_OBJECT
public:
    explicit NoConfigurationWindow(AppServices& services, QObject* parent = nullptr);
    ~NoConfigurationWindow() override;

    void show() override;
    ShellMessageWindow& window() const { return *m_window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<ShellMessageWindow> m_window;
};
