#pragma once

#include "AppView/ViewModels/ModelSettings/SettingsRowState.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// What the prefill accelerator group shows for the view model's helper state:
// the picker options, the warnings, the status line with its pill, and the
// action buttons each state offers.
namespace PrefillAcceleratorModel {

inline constexpr const char* pickerRow = "prefillHelper";
inline constexpr const char* clusterHintRow = "prefillHelperCluster";
inline constexpr const char* layersRow = "prefillHelperLayers";
inline constexpr const char* statusRow = "prefillHelperStatus";

// The group's rows: the helper picker (with its warning), the hint to set up a
// cluster while the server offers no helpers, the layer count and the status.
QList<SettingsRowState> rows(const ModelSettingsScreenVM& vm);

// The colour of the status pill.
enum class Pill { running, starting, paused, error, stopped };

// What an action button does.
enum class ButtonAction { copy, saveAgain, retry, stop };

struct Button {
    ButtonAction action;
    QString title;
    bool primary = false;
    bool operator==(const Button&) const = default;
};

// The helper picker: "Off", each candidate, and a chosen helper no longer listed.
QList<SettingsOption> macOptions(const ModelSettingsScreenVM& vm);
QString describe(const PrefillHelperDevice& device);
// The layer picker: Auto (an invalid QVariant), then 1 to the view model's choices.
QList<std::pair<QVariant, QString>> layerOptions(const ModelSettingsScreenVM& vm);

std::optional<QString> takeoverWarning(const ModelSettingsScreenVM& vm);
std::optional<QString> batteryWarning(const ModelSettingsScreenVM& vm);

std::optional<QString> statusText(const ModelSettingsScreenVM& vm);
Pill pill(const ModelSettingsScreenVM& vm);
QList<Button> buttons(const ModelSettingsScreenVM& vm);

// The action sent to the server for a button; none for the one that saves the choice again.
std::optional<QString> actionName(ButtonAction action);

// A byte count as a file size ("1.5 GB"), in the current locale.
QString bytes(std::optional<qint64> count);

}
