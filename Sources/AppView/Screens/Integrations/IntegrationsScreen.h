#pragma once

#include <QWidget>

#include <optional>

class AppServices;
class IntegrationsApplicationsSection;
class IntegrationsEnginesSection;
class IntegrationsMarkItDownSection;
class IntegrationsMCPSection;
class IntegrationsWebSearchSection;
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
    IntegrationsEnginesSection* engines() const { return enginesSection; }
    IntegrationsMarkItDownSection* markItDown() const { return markItDownSection; }
    IntegrationsWebSearchSection* webSearch() const { return webSearchSection; }
    IntegrationsApplicationsSection* applications() const { return applicationsSection; }
    IntegrationsMCPSection* mcp() const { return mcpSection; }
    QWidget* footer() const { return footerBar; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshFooter();

    AppServices& services;
    IntegrationsScreenVM* vm;
    IntegrationsEnginesSection* enginesSection;
    IntegrationsMarkItDownSection* markItDownSection;
    IntegrationsWebSearchSection* webSearchSection;
    IntegrationsApplicationsSection* applicationsSection;
    IntegrationsMCPSection* mcpSection;
    QVBoxLayout* footerSlot;
    QWidget* footerBar = nullptr;
    std::optional<QString> shownError;
    QString shownField;
    bool shown = false;
};
