#pragma once

#include "Net/DTO/ModelDTO.h"

#include <QMap>
#include <QSet>
#include <QWidget>

#include <functional>

class AccuracyBenchGrid;
class GPUPowerBenchNotice;
class Popup;
class QHBoxLayout;
class RowSwitch;
class SectionHeader;
class Segmented;
class ThemeText;
class VORNButton;

// What the configuration section shows: the user's choices and the models.
struct AccuracyBenchChoices {
    QList<ModelDTO> models;
    QString modelId;
    qint64 batchSize = 4;
    bool enableThinking = false;
    QSet<QString> selected;
    QMap<QString, qint64> sampleSizes;
    qint64 defaultSampleSize = 100;
    bool isAdding = false;
    bool canSubmit = false;
};

// What the configuration section does with the user's input.
struct AccuracyBenchChoiceActions {
    std::function<void(const QString& modelId)> chooseModel;
    std::function<void(qint64 size)> chooseBatchSize;
    std::function<void(bool on)> chooseThinking;
    std::function<void(const QString& key)> toggleBenchmark;
    std::function<void(const QString& key, qint64 count)> chooseSampleSize;
    std::function<void()> submit;
};

// The first section of the accuracy screen: the model, batch size and thinking
// rows, the benchmark grid and the button that queues the run. It keeps no
// choice of its own: setChoices shows the view model's, and every change goes
// out through the actions.
class AccuracyBenchConfiguration : public QWidget {
    Q_OBJECT
public:
    explicit AccuracyBenchConfiguration(AccuracyBenchChoiceActions actions, QWidget* parent = nullptr);

    void setChoices(const AccuracyBenchChoices& choices);

    SectionHeader* header() const { return sectionHeader; }
    Popup* modelPopup() const { return models; }
    AccuracyBenchGrid* grid() const { return benchmarkGrid; }
    VORNButton* addButton() const { return add; }

private:
    void showModels(const QList<ModelDTO>& list, const QString& selection);

    AccuracyBenchChoiceActions actions;
    SectionHeader* sectionHeader;
    QHBoxLayout* modelSlot;
    Popup* models = nullptr;
    GPUPowerBenchNotice* powerNotice = nullptr;
    std::optional<QList<ModelDTO>> shownModels;
    Segmented* batch;
    RowSwitch* thinking;
    ThemeText* benchmarksLine;
    AccuracyBenchGrid* benchmarkGrid;
    QWidget* addingSpinner;
    VORNButton* add;
};
