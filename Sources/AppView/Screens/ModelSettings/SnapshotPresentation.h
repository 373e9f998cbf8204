#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class ModelSettingsScreenVM;
class QMessageBox;
class QWidget;
class SettingsApplySheet;
class VORNClient;

// Presents the reset confirmation while the view model asks for it and the
// apply sheet while an apply outcome is pending, both window-modal over the
// screen. All state stays in the view model.
class SnapshotPresentation : public QObject {
    Q_OBJECT
public:
    SnapshotPresentation(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client, QWidget* host);
    ~SnapshotPresentation() override;

    QMessageBox* resetConfirmation() const;
    SettingsApplySheet* sheet() const;

private:
    void followResetRequest();
    void followOutcome();

    ModelSettingsScreenVM& vm;
    std::shared_ptr<VORNClient> client;
    QWidget* host;
    QPointer<QMessageBox> confirmation;
    QPointer<SettingsApplySheet> applySheet;
};
