#pragma once

#include <QWidget>

#include <memory>

class ANESplitTuner;
class SettingsRowSet;
class ModelSettingsScreenVM;
class VORNClient;

// The experimental accelerations of one model, each shown only where the model
// has it: K2 and Qwen ANE prompt processing with the split tuner, IndexCache,
// LoopCD and SpecPrefill. Every control edits the working profile.
class ExperimentalSection : public QWidget {
    Q_OBJECT
public:
    ExperimentalSection(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client, QWidget* parent = nullptr);

    SettingsRowSet& rowSet() const { return *rows; }
    ANESplitTuner* tuner() const { return splitTuner; }

private:
    ModelSettingsScreenVM& vm;
    std::shared_ptr<VORNClient> client;
    SettingsRowSet* rows;
    ANESplitTuner* splitTuner;
};
