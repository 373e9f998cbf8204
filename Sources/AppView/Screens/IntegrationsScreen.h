#pragma once

#include <QWidget>

#include <optional>

class AppServices;
class IntegrationsApplicationsSection;
class IntegrationsMCPSection;
class IntegrationsScreenVM;
class QVBoxLayout;

// The Integrations section: the settings that connect the server with
// outside programs, and the view model's last failure in a footer. Loads its
// view model once, when first shown; leaving the section discards both.
class IntegrationsScreen : public QWidget {
    Q_OBJECT

public:
    explicit IntegrationsScreen(AppServices& services, QWidget* parent = nullptr);
    ~IntegrationsScreen() override;

    IntegrationsScreenVM& viewModel() const { return *vm; }
    IntegrationsApplicationsSection* applications() const { return applicationsSection; }
    IntegrationsMCPSection* mcp() const { return mcpSection; }
    QWidget* footer() const { return footerBar; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshFooter();

    AppServices& services;
    IntegrationsScreenVM* vm;
    IntegrationsApplicationsSection* applicationsSection;
    IntegrationsMCPSection* mcpSection;
    QVBoxLayout* footerSlot;
    QWidget* footerBar = nullptr;
    std::optional<QString> shownError;
    bool shown = false;
};
