#pragma once

#include <QList>
#include <QWidget>

#include <functional>

struct PopupOption;
class Popup;
class QuantizationPickerSlot;
class QuantizationScreenVM;
class Row;
class SectionHeader;
class Spinner;
class VORNButton;

// The source model, the optional sensitivity model, the Zq level and the
// Start button. Keeps no state: refresh() shows the view model as it is now.
class QuantizationSourceSection : public QWidget {
    Q_OBJECT

public:
    QuantizationSourceSection(QuantizationScreenVM& vm, std::function<void()> onStart, QWidget* parent = nullptr);
    void refresh();

    SectionHeader* header() const { return head; }
    Popup* sourcePicker() const;
    Popup* sensitivityPicker() const;
    Popup* levelPicker() const;
    Row* sensitivityRow() const { return sensitivity; }
    VORNButton* startButton() const { return start; }

private:
    QString subtitle() const;
    QList<PopupOption> modelOptions() const;
    QList<PopupOption> sensitivityOptions() const;
    QList<PopupOption> levelOptions() const;
    void showStart();

    QuantizationScreenVM& vm;
    SectionHeader* head;
    Row* sensitivity;
    QuantizationPickerSlot* sourceSlot;
    QuantizationPickerSlot* sensitivitySlot;
    QuantizationPickerSlot* levelSlot;
    VORNButton* start;
    Spinner* spinner;
};
