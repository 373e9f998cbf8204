#pragma once

#include <QWidget>

#include <functional>

class BenchChipGroup;
class GPUPowerBenchNotice;
class Popup;
class QVBoxLayout;
class RowSwitch;
class SectionHeader;
class Segmented;
class TextInput;
class ThemeText;
class ThroughputBenchScreenVM;
class VORNButton;

// The run form of the Throughput benchmark screen: model, prompt corpus,
// warm-up, prompt alignment, prompt lengths, generation length, batch sizes,
// the advanced options (engine, outside endpoint) and Run or Cancel. Every
// control writes the view model's form; the section keeps only whether the
// advanced options are open.
class ThroughputBenchConfiguration : public QWidget {
    Q_OBJECT
public:
    ThroughputBenchConfiguration(ThroughputBenchScreenVM& vm, std::function<void()> onRun,
                                 std::function<void()> onCancel, QWidget* parent = nullptr);

    // Shows the view model's form and run state.
    void refresh();
    VORNButton* actionButton() const { return action; }
    Popup* modelPopup() const { return models; }
    BenchChipGroup* promptLengthChips() const { return promptChips; }
    TextInput* generationInput() const { return generation; }

private:
    void rebuildModels();
    void edit(const std::function<void(struct ThroughputBenchForm&)>& change);
    void showAdvanced(bool open);

    ThroughputBenchScreenVM& vm;
    std::function<void()> onRun;
    std::function<void()> onCancel;
    SectionHeader* header;
    QVBoxLayout* modelSlot;
    Popup* models = nullptr;
    GPUPowerBenchNotice* powerNotice = nullptr;
    Popup* profile;
    Segmented* warmup;
    RowSwitch* align;
    BenchChipGroup* promptChips;
    TextInput* generation;
    BenchChipGroup* batchChips;
    QWidget* advancedBody;
    RowSwitch* forceLm;
    RowSwitch* external;
    QWidget* endpointRows;
    TextInput* baseUrl;
    TextInput* apiKey;
    TextInput* externalModel;
    QList<QWidget*> lockedWhileRunning;
    VORNButton* action;
    ThemeText* flagsNote;
};
