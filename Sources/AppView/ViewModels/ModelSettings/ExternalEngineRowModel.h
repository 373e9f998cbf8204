#pragma once

#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Net/DTO/ExternalEngineOption.h"

#include <QList>
#include <QString>

#include <optional>

// What the external engine row shows for a model's engine list and the view
// model's choice: the switch, the engine picker, the draft-model download and
// the line under the label.
namespace ExternalEngineRowModel {

// The first engine that can serve the model now.
std::optional<QString> usableEngine(const QList<ExternalEngineOption>& engines);
bool isGGUF(const ModelSettingsScreenVM& vm);
// The draft model to offer for download: that of the engine in effect (else
// the first engine) when it cannot serve the model as it is.
std::optional<QString> draftRepo(const ModelSettingsScreenVM& vm, const QList<ExternalEngineOption>& engines);
QString sublabel(const ModelSettingsScreenVM& vm, const QList<ExternalEngineOption>& engines,
                 const std::optional<QString>& draftError);
// The picker's engines: the usable ones and the one chosen, in list order.
QList<SettingsOption> pickerOptions(const ModelSettingsScreenVM& vm, const QList<ExternalEngineOption>& engines);
bool showsPicker(const ModelSettingsScreenVM& vm);
bool switchOn(const ModelSettingsScreenVM& vm);
bool switchEnabled(const ModelSettingsScreenVM& vm, const QList<ExternalEngineOption>& engines);
// The engine id the switch stores when turned on or off.
QString engineForSwitch(bool on, const QList<ExternalEngineOption>& engines);
// Whether a model gets the row at all (text models that are not diffusion models, with engines listed).
bool shows(const ModelSettingsScreenVM& vm);

}
