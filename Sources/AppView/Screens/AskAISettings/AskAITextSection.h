#pragma once

#include <QWidget>

class AskAIScreenVM;
class FreeRow;
class GPUPowerLimitRow;
class HotKeyRecorder;
class NavRow;
class Popup;
class QHBoxLayout;
class ThemeText;

// "Ask via Text" on the main page of the Ask AI settings: the shortcut (both
// global shortcuts are released while it records), the refusal of the
// shortcut, the default model, the GPU power limit, and the rows that open
// the presets and the advanced page.
class AskAITextSection : public QWidget {
    Q_OBJECT
public:
    explicit AskAITextSection(AskAIScreenVM& vm, QWidget* parent = nullptr);

    HotKeyRecorder* recorder() const { return hotKey; }
    FreeRow* errorRow() const { return hotKeyErrorRow; }
    ThemeText* errorText() const { return hotKeyError; }
    Popup* modelPicker() const { return model; }
    GPUPowerLimitRow* gpuRow() const { return gpu; }
    NavRow* presetsRow() const { return presets; }
    NavRow* advancedRow() const { return advanced; }

private:
    void refresh();
    void rebuildModelPicker();

    AskAIScreenVM& vm;
    HotKeyRecorder* hotKey;
    FreeRow* hotKeyErrorRow;
    ThemeText* hotKeyError;
    QHBoxLayout* modelSlot;
    Popup* model = nullptr;
    QList<QPair<QString, QString>> shownOptions;
    GPUPowerLimitRow* gpu;
    NavRow* presets;
    NavRow* advanced;
};
