#pragma once

#include "Net/DTO/ExternalEngineOption.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class ModelSettingsScreenVM;
class Row;
class RowSwitch;
class VORNButton;
class VORNClient;

// "Use External Engine": serves the model with another inference engine in a
// process of its own. GGUF models can only run that way, so their switch is
// locked on. When the engine in effect needs a draft model it lacks, a button
// starts its download. The chosen engine is saved at once.
class ExternalEngineRow : public QWidget {
    Q_OBJECT
public:
    ExternalEngineRow(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client, QList<ExternalEngineOption> engines,
                      bool isLast = false, QWidget* parent = nullptr);

    Row* row() const { return labelled; }
    RowSwitch* engineSwitch() const { return toggle; }
    QWidget* picker() const { return pickerHost; }
    VORNButton* draftButton() const { return draft; }

private:
    void refresh();
    void save();
    QCoro::Task<> downloadDraft(QString repo);

    ModelSettingsScreenVM& vm;
    std::shared_ptr<VORNClient> client;
    QList<ExternalEngineOption> engines;
    bool draftStarted = false;
    std::optional<QString> draftError;
    Row* labelled;
    RowSwitch* toggle;
    QWidget* pickerHost;
    VORNButton* draft;
    QString shownPickerOptions;
};
