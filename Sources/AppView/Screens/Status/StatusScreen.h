#pragma once

#include <QWidget>

class ActiveNowList;
class AppServices;
class AverageSpeedTilesRow;
class FooterBar;
class GpuMemoryTrailing;
class QMessageBox;
class QVBoxLayout;
class RuntimeCacheSection;
class Segmented;
class StatTilesRow;
class StatusScreenVM;
class SystemRamTrailing;
class ThemeText;
class ThermalTrailing;
class VORNButton;

// The Status section, the window's first screen: the server card, the serving
// statistics of the chosen scope with their clear button, the average speeds,
// the models active now, the machine's rows, the runtime caches and the
// updates, with the last error in the footer. Everything that changes comes
// from its StatusScreenVM, which polls only while the screen is shown; the
// screen itself only asks before each of the three clears.
class StatusScreen : public QWidget {
    Q_OBJECT

public:
    explicit StatusScreen(AppServices& services, QWidget* parent = nullptr);
    ~StatusScreen() override;

    StatusScreenVM& viewModel() const { return *vm; }
    Segmented* scopePicker() const { return scope; }
    VORNButton* clearStatsButton() const { return clearStats; }
    StatTilesRow* statTiles() const { return tiles; }
    AverageSpeedTilesRow* speedTiles() const { return speeds; }
    ActiveNowList* activeNow() const { return active; }
    GpuMemoryTrailing* gpuMemory() const { return gpuMemoryRow; }
    SystemRamTrailing* systemRam() const { return ramRow; }
    ThermalTrailing* thermal() const { return thermalRow; }
    ThemeText* gpuUtilization() const { return utilization; }
    ThemeText* uptime() const { return uptimeText; }
    ThemeText* version() const { return versionText; }
    RuntimeCacheSection* runtimeCache() const { return cache; }
    FooterBar* footerBar() const { return footer; }
    // The confirmation on screen, if any.
    QMessageBox* confirmation() const { return asking; }

    bool showingClearStatsConfirm() const { return clearStatsAsked; }
    bool showingClearSsdCacheConfirm() const { return clearSsdAsked; }
    bool showingClearHotCacheConfirm() const { return clearHotAsked; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class Clear { stats, ssdCache, hotCache };

    QWidget* makeScopeControls();
    QWidget* makeSystemGroup();
    void refreshStats();
    void refreshScope();
    void refreshUtilization();
    void rebuildFooter();
    void confirm(Clear what);
    bool& flagOf(Clear what);

    AppServices& services;
    StatusScreenVM* vm;
    Segmented* scope = nullptr;
    VORNButton* clearStats = nullptr;
    StatTilesRow* tiles = nullptr;
    AverageSpeedTilesRow* speeds = nullptr;
    ActiveNowList* active = nullptr;
    GpuMemoryTrailing* gpuMemoryRow = nullptr;
    SystemRamTrailing* ramRow = nullptr;
    ThermalTrailing* thermalRow = nullptr;
    ThemeText* utilization = nullptr;
    ThemeText* uptimeText = nullptr;
    ThemeText* versionText = nullptr;
    RuntimeCacheSection* cache = nullptr;
    QVBoxLayout* footerSlot = nullptr;
    FooterBar* footer = nullptr;
    QMessageBox* asking = nullptr;
    bool clearStatsAsked = false;
    bool clearSsdAsked = false;
    bool clearHotAsked = false;
    bool shown = false;
};
