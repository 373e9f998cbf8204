#pragma once

#include <QWidget>

class AppServices;
class Popup;
class RowSwitch;
class StatusUpdatesVM;
class ThemeText;
class VORNButton;

// The updates block of the Status screen: the update status row with its one
// action, the release channel and the three update switches, all read from and
// written to the application's update controller.
class StatusUpdatesSection : public QWidget {
    Q_OBJECT
public:
    explicit StatusUpdatesSection(AppServices& services, QWidget* parent = nullptr);

    StatusUpdatesVM& viewModel() const { return *vm; }
    ThemeText* primaryLine() const { return primary; }
    ThemeText* noticeLine() const { return notice; }
    ThemeText* secondaryLine() const { return secondary; }
    VORNButton* actionButton() const { return action; }
    Popup* channelPicker() const { return channel; }
    RowSwitch* autoCheckSwitch() const { return autoCheck; }
    RowSwitch* backgroundDownloadSwitch() const { return backgroundDownload; }
    RowSwitch* autoNotifySwitch() const { return autoNotify; }

private:
    void showState();

    StatusUpdatesVM* vm = nullptr;
    ThemeText* primary = nullptr;
    ThemeText* notice = nullptr;
    ThemeText* secondary = nullptr;
    VORNButton* action = nullptr;
    Popup* channel = nullptr;
    RowSwitch* autoCheck = nullptr;
    RowSwitch* backgroundDownload = nullptr;
    RowSwitch* autoNotify = nullptr;
};
