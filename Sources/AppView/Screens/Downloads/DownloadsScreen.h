#pragma once

#include "AppView/Screens/Common/ModelCardSheet.h"

#include <QPointer>
#include <QWidget>

class AppServices;
class DownloadsHubForm;
class DownloadsScreenVM;
class DownloadsSuggestedSection;
class DownloadsTaskSection;
class QLabel;
class QVBoxLayout;
class Segmented;
class ThemeText;

// The Downloads section: the hub switch, the form of the hub shown, its
// active and recent download tasks, the suggested models and a footer with
// the last error. Owns its view model; polls only while shown. While the view
// model names a model card, the card is shown as a sheet over the window.
class DownloadsScreen : public QWidget {
    Q_OBJECT

public:
    explicit DownloadsScreen(AppServices& services, QWidget* parent = nullptr);
    ~DownloadsScreen() override;

    DownloadsScreenVM& viewModel() const { return *vm; }
    DownloadsHubForm* form(int index) const { return forms[index]; }
    DownloadsTaskSection* activeSection() const { return active; }
    DownloadsTaskSection* recentSection() const { return recent; }
    DownloadsSuggestedSection* suggestedSection() const { return suggested; }
    Segmented* sourceSwitch() const { return switcher; }
    ModelCardSheet* cardSheet() const { return sheet.data(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeSwitcher();
    void showSource();
    void showTasks();
    void showSuggested();
    void showError();
    void showCardSheet();
    void formatChosen(int format);

    AppServices& services;
    DownloadsScreenVM* vm;
    Segmented* switcher = nullptr;
    ThemeText* unavailableNote = nullptr;
    DownloadsHubForm* forms[2] = {nullptr, nullptr};
    DownloadsTaskSection* active = nullptr;
    DownloadsTaskSection* recent = nullptr;
    DownloadsSuggestedSection* suggested = nullptr;
    QVBoxLayout* footerSlot = nullptr;
    QWidget* footer = nullptr;
    QPointer<ModelCardSheet> sheet;
};
