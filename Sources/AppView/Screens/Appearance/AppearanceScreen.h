#pragma once

#include <QWidget>

#include <functional>

class AppServices;
class AppearanceScreenVM;
class VORNButton;

// The Appearance section: the application's own interface preferences for the
// tray and the windows, each written the moment its control changes, and the
// request that brings the tray icon back.
class AppearanceScreen : public QWidget {
    Q_OBJECT

public:
    explicit AppearanceScreen(AppServices& services, QWidget* parent = nullptr);

    AppearanceScreenVM& viewModel() const { return *vm; }
    VORNButton* restoreButton() const { return restore; }

private:
    QWidget* makeGeneralSection();
    QWidget* makeModelLibrarySection();
    QWidget* makeItemsSection();
    QWidget* makeReadabilitySection();
    QWidget* switchRow(const struct AppearancePreferenceRow& row, bool isLast);
    void showState();

    AppearanceScreenVM* vm;
    VORNButton* restore = nullptr;
    QList<std::function<void()>> refreshers;
};
