/*
 * Turns the view model's helper state into what the settings group displays, without keeping state
 * of its own or changing the view model. Two inputs drive it: the chosen node id, matched against
 * the candidate list for the picker and warnings, and the optional status, whose state string
 * selects the text, pill and buttons. statusText(), pill() and buttons() each compare that string
 * on their own, so a new state has to be added to all three. rows() combines the warnings and the
 * status text into the group's rows, while actionName() maps a pressed button to the word sent to
 * the server.
 */
#include "AppView/ViewModels/ModelSettings/PrefillAcceleratorModel.h"

#include "Shared/Localized.h"

#include <QLocale>
#include <QStringList>

namespace PrefillAcceleratorModel {

namespace {

// Separates the parts of a line with a spaced middle dot. It is built during static
// initialisation, so describe() and statusText() should not be called from another file's static
// initialiser.
const QString dot = QStringLiteral(" \u00B7 ");

// Finds the candidate whose id is the chosen one, or null when nothing is chosen or the helper is
// not listed. The pointer refers into the candidate list, so use it at once and do not keep it
// past a change of that list.
const PrefillHelperDevice* chosenDevice(const ModelSettingsScreenVM& vm)
{
    for (const PrefillHelperDevice& device : vm.prefillHelperCandidates())
        if (device.nodeId == vm.prefillHelperNodeID())
            return &device;
    return nullptr;
}

// Shared by both branches of batteryWarning(), so the wording is the same whether the candidate or
// the status reported the battery.
QString battery(const QString& name)
{
    return localized("settings.acceleration.prefill_helper.battery",
                     "%1 is on battery power. Prefill drains its battery quickly.",
                     "Warning: the helper computer (%1) runs on battery")
        .arg(name);
}

}

// An absent count is shown as zero bytes. Units are decimal, in steps of 1000, with one decimal
// place: 2500000 reads "2.5 MB" in an English locale.
QString bytes(std::optional<qint64> count)
{
    return QLocale().formattedDataSize(count.value_or(0), 1, QLocale::DataSizeSIFormat);
}

// Builds the picker label from the name and a single reason. The tests go from the broadest
// obstacle to the narrowest: offline, then version, then memory, and only a helper that passes all
// three shows its layer count.
QString describe(const PrefillHelperDevice& device)
{
    QString suffix;
    if (!device.online)
        suffix = localized("settings.acceleration.prefill_helper.offline", "offline", "A helper computer is offline");
    else if (device.versionOk == true) {
        // A missing count is treated as 0 and so reads as too little memory. In the other branch
        // the count is therefore known to be set, which the dereference relies on.
        if (device.layersFit.value_or(0) < 1)
            suffix = localized("settings.acceleration.prefill_helper.no_memory", "not enough memory",
                               "A helper computer has too little memory");
        else
            suffix = localized("settings.acceleration.prefill_helper.fits", "%1 layers fit",
                               "How many layers fit on a helper computer")
                         .arg(*device.layersFit);
    } else
        suffix = localized("settings.acceleration.prefill_helper.update", "needs an update",
                           "A helper computer runs an older version");
    return device.name + dot + suffix;
}

// Builds the entries with the node id as value and a label for display. The empty id stands for
// "Off", matching the empty prefillHelperNodeID() that means no helper is chosen.
QList<SettingsOption> macOptions(const ModelSettingsScreenVM& vm)
{
    QList<SettingsOption> options{
        {QString(), localized("settings.acceleration.prefill_helper.off", "Off", "No helper computer")}};
    for (const PrefillHelperDevice& device : vm.prefillHelperCandidates())
        options.append({device.nodeId, describe(device)});
    const QString& chosen = vm.prefillHelperNodeID();
    // Without this extra entry the picker would have no option for its current value. The label is
    // the name from the status if there is one, otherwise the bare node id.
    if (!chosen.isEmpty() && !chosenDevice(vm)) {
        const std::optional<PrefillHelperStatusDTO>& status = vm.prefillHelperStatus();
        options.append({chosen, status && status->name ? *status->name : chosen});
    }
    return options;
}

QList<std::pair<QVariant, QString>> layerOptions(const ModelSettingsScreenVM& vm)
{
    QList<std::pair<QVariant, QString>> options{
        {QVariant(), localized("settings.acceleration.prefill_helper.auto", "Auto", "The layer count chosen by speed")}};
    // The value is stored as a qint64 variant, and the label is written without the locale's digit
    // grouping.
    for (qint64 count : vm.prefillHelperLayerChoices())
        options.append({QVariant(count), QString::number(count)});
    return options;
}

// Warns when the chosen helper is already lending itself to another host. A chosen helper that is
// missing from the candidates gives no warning, because only the candidate entry carries the
// lending details.
std::optional<QString> takeoverWarning(const ModelSettingsScreenVM& vm)
{
    const PrefillHelperDevice* device = chosenDevice(vm);
    if (!device || !device->lending)
        return std::nullopt;
    // All three texts go into one arg() call, which replaces the placeholders in a single pass. A
    // device or model name that contains something like "%2" is therefore not expanded again.
    return localized("settings.acceleration.prefill_helper.takes_over",
                     "%1 is helping %2 with %3. Using it here stops that.",
                     "Warning: the chosen helper (%1) already helps another host (%2) with a model (%3)")
        .arg(device->name,
             device->lending->host.value_or(localized("settings.acceleration.prefill_helper.another_host",
                                                      "another computer", "Stands in for an unnamed host")),
             device->lending->model.value_or(localized("settings.acceleration.prefill_helper.another_model",
                                                       "another model", "Stands in for an unnamed model")));
}

// Asks the candidate entry first and the status second, so either source is enough for a warning.
// The status also covers a chosen helper that has left the candidate list.
std::optional<QString> batteryWarning(const ModelSettingsScreenVM& vm)
{
    const PrefillHelperDevice* device = chosenDevice(vm);
    if (device && device->onBattery == true)
        return battery(device->name);
    const std::optional<PrefillHelperStatusDTO>& status = vm.prefillHelperStatus();
    // The candidate's name is preferred if it exists. An absent battery value does not equal true,
    // so it raises no warning.
    if (status && status->onBattery == true)
        return battery(device ? device->name : status->name.value_or(QString()));
    return std::nullopt;
}

// Maps the state string to one line of text. No chosen helper, no status or an unknown state gives
// no value, and rows() then hides the status row.
std::optional<QString> statusText(const ModelSettingsScreenVM& vm)
{
    const std::optional<PrefillHelperStatusDTO>& status = vm.prefillHelperStatus();
    if (vm.prefillHelperNodeID().isEmpty() || !status)
        return std::nullopt;
    const QString name = status->name.value_or(QString());
    const QString& state = status->state;
    const qint64 held = status->held.value_or(0);

    if (state == QLatin1String("connecting"))
        return localized("settings.acceleration.prefill_helper.state.connecting", "Connecting to %1...",
                         "Status: connecting to the helper computer (%1)")
            .arg(name);
    if (state == QLatin1String("starting"))
        return localized("settings.acceleration.prefill_helper.state.starting", "Loading %1 layers on %2...",
                         "Status: layers (%1) loading on the helper computer (%2)")
            .arg(status->layers.value_or(0))
            .arg(name);
    if (state == QLatin1String("needs_files")) {
        // The prompt decides which question the user sees: "make_room" lists the copies that would
        // be deleted, and any other prompt gets the low disk space text. buttons() tests the same
        // value to label the copy button.
        if (status->prompt == QLatin1String("make_room")) {
            QStringList copies;
            // Each copy is listed with its size, as in "name (1.5 GB)". An absent list leaves that
            // place in the sentence empty.
            for (const PrefillHelperCopy& copy : status->deleteCopies.value_or(QList<PrefillHelperCopy>{}))
                copies << copy.name + QStringLiteral(" (") + bytes(copy.bytes) + QLatin1Char(')');
            return localized("settings.acceleration.prefill_helper.state.make_room",
                             "%1 needs %2 of model files. To keep 50 GB free, copying first deletes these older "
                             "model copies: %3. %4 stays free.",
                             "Status: the helper (%1) needs files (%2); older copies (%3) go; space left (%4)")
                .arg(name, bytes(status->bytes), copies.join(QStringLiteral(", ")), bytes(status->left));
        }
        return localized("settings.acceleration.prefill_helper.state.low_space",
                         "%1 is low on disk space. Copying %2 of model files leaves only %3 free.",
                         "Status: the helper (%1) would have only %3 left after copying %2")
            .arg(name, bytes(status->bytes), bytes(status->left));
    }
    if (state == QLatin1String("copying")) {
        QString line = localized("settings.acceleration.prefill_helper.state.copying", "Copying model files to %1: %2 of %3",
                                 "Status: copying files to the helper (%1), done (%2) of total (%3)")
                           .arg(name, bytes(status->done), bytes(status->bytes));
        // The time left is added only when the server reports it. Up to 89 seconds are shown as
        // seconds.
        if (status->secondsLeft) {
            const qint64 seconds = *status->secondsLeft;
            line += dot;
            // Minutes are rounded up by adding 59 before the integer division: 90 gives 149 / 60 =
            // 2, 120 gives 2, and 121 gives 3. This branch starts at 90, so it never says 1
            // minute.
            if (seconds > 89)
                line += localized("settings.acceleration.prefill_helper.state.minutes_left", "about %1 min left",
                                  "Time left of a copy, in minutes")
                            .arg((seconds + 59) / 60);
            else
                line += localized("settings.acceleration.prefill_helper.state.seconds_left", "about %1 s left",
                                  "Time left of a copy, in seconds")
                            .arg(seconds);
        }
        return line;
    }
    if (state == QLatin1String("files_missing"))
        return localized("settings.acceleration.prefill_helper.state.files_missing",
                         "%1 needs %2 of model files for %3 layers. They are copied when this model loads, or copy "
                         "them now.",
                         "Status: the helper (%1) lacks files (%2) for layers (%3)")
            .arg(name, bytes(status->bytes))
            .arg(held);
    if (state == QLatin1String("files_ready"))
        return localized("settings.acceleration.prefill_helper.state.files_ready",
                         "Model files for %1 layers are ready on %2. The Prefill Accelerator starts when this model "
                         "is loaded.",
                         "Status: files for layers (%1) are on the helper (%2)")
            .arg(held)
            .arg(name);
    // Both states share one line, to which the last prompt and the memory note are added
    // independently. With a last prompt it can read "Ready on Studio with 12 layers · last prompt
    // 8000 tokens in 3.2s".
    if (state == QLatin1String("ready") || state == QLatin1String("working")) {
        QString line = localized("settings.acceleration.prefill_helper.state.ready", "Ready on %1 with %2 layers",
                                 "Status: the helper (%1) holds layers (%2)")
                           .arg(name)
                           .arg(held);
        if (status->lastPrompt)
            line += dot
                + localized("settings.acceleration.prefill_helper.state.last_prompt", "last prompt %1 tokens in %2s",
                            "The last prompt's tokens (%1) and seconds (%2)")
                      .arg(status->lastPrompt->tokens)
                      .arg(QString::asprintf("%.1f", status->lastPrompt->seconds));
        if (status->outOfMemory == true)
            line += dot
                + localized("settings.acceleration.prefill_helper.state.out_of_memory",
                            "ran out of GPU memory for a prompt", "The helper ran out of memory once");
        return line;
    }
    if (state == QLatin1String("offline"))
        return localized("settings.acceleration.prefill_helper.state.offline", "%1 is unreachable (%2). Retrying.",
                         "Status: the helper (%1) cannot be reached, with the reason (%2)")
            .arg(name, status->reason.value_or(QString()));
    // A given reason replaces the standard text and gets a full stop added here, so the reason is
    // expected to come without one.
    if (state == QLatin1String("stopped")) {
        if (status->reason)
            return *status->reason + QLatin1Char('.');
        return localized("settings.acceleration.prefill_helper.state.stopped", "Stopped.", "Status: the helper stopped");
    }
    // Without a reason this returns an empty string, which still counts as a value, so rows()
    // keeps the status row shown.
    if (state == QLatin1String("error"))
        return status->reason.value_or(QString());
    if (state == QLatin1String("unloaded"))
        return localized("settings.acceleration.prefill_helper.state.unloaded", "Starts when this model is loaded.",
                         "Status: the helper waits for the model to load");
    return std::nullopt;
}

// Reduces the states to five pill values. A missing status, the states that wait for a model load
// or for files, and unknown states all end as stopped.
Pill pill(const ModelSettingsScreenVM& vm)
{
    const std::optional<PrefillHelperStatusDTO>& status = vm.prefillHelperStatus();
    if (!status)
        return Pill::stopped;
    const QString& state = status->state;
    if (state == QLatin1String("ready") || state == QLatin1String("working"))
        return Pill::running;
    // "needs_files" counts as starting although it waits for the user's decision.
    if (state == QLatin1String("connecting") || state == QLatin1String("starting") || state == QLatin1String("copying")
        || state == QLatin1String("needs_files"))
        return Pill::starting;
    if (state == QLatin1String("offline") || state == QLatin1String("stopped"))
        return Pill::paused;
    if (state == QLatin1String("error"))
        return Pill::error;
    return Pill::stopped;
}

// Collects the buttons for the current state in display order. The blocks are not exclusive:
// "needs_files" gives a copy button and Stop, "offline" gives Retry and Stop. States named in no
// block, such as "files_ready", give an empty list.
QList<Button> buttons(const ModelSettingsScreenVM& vm)
{
    const std::optional<PrefillHelperStatusDTO>& status = vm.prefillHelperStatus();
    if (!status)
        return {};
    const QString& state = status->state;
    // Holds a reference to the state inside the view model's status, so it is meant for use within
    // this function only.
    const auto in = [&state](std::initializer_list<const char*> states) {
        for (const char* one : states)
            if (state == QLatin1String(one))
                return true;
        return false;
    };
    QList<Button> list;
    // The only button marked as primary. Its action is the same for both titles; just the wording
    // changes, to say whether older copies are deleted.
    if (in({"needs_files"}))
        list.append({ButtonAction::copy,
                     status->prompt == QLatin1String("make_room")
                         ? localized("settings.acceleration.prefill_helper.delete_and_copy", "Delete and Copy",
                                     "Deletes older copies on the helper, then copies")
                         : localized("settings.acceleration.prefill_helper.copy_anyway", "Copy Anyway",
                                     "Copies although the helper is low on space"),
                     true});
    if (in({"files_missing"}))
        list.append({ButtonAction::saveAgain,
                     localized("settings.acceleration.prefill_helper.copy_now", "Copy Files Now",
                               "Copies the model files to the helper now"),
                     false});
    // "stopped" changes only the title to "Start Again"; the action sent is still retry.
    if (in({"offline", "error", "stopped"}))
        list.append({ButtonAction::retry,
                     state == QLatin1String("stopped")
                         ? localized("settings.acceleration.prefill_helper.start", "Start Again", "Restarts the helper")
                         : localized("settings.acceleration.prefill_helper.retry", "Retry", "Retries the helper"),
                     false});
    if (in({"connecting", "needs_files", "copying", "starting", "ready", "working", "offline"}))
        list.append({ButtonAction::stop,
                     localized("settings.acceleration.prefill_helper.stop", "Stop", "Stops the helper"), false});
    return list;
}

// Returns all four rows each time, in fixed order, and uses shown to hide those that do not apply.
QList<SettingsRowState> rows(const ModelSettingsScreenVM& vm)
{
    const bool available = vm.prefillHelperAvailable();
    const bool chosen = !vm.prefillHelperNodeID().isEmpty();
    SettingsRowState picker;
    picker.id = QString::fromLatin1(pickerRow);
    picker.sublabel = localized("settings.acceleration.prefill_helper.sub",
                                "Another computer runs the first layers of long prompts, so prefill finishes sooner. "
                                "Decoding stays on this computer.",
                                "Explains the Prefill Accelerator");
    // The row has room for one warning, and taking over another host's helper goes before the
    // battery warning.
    picker.warning = takeoverWarning(vm);
    if (!picker.warning)
        picker.warning = batteryWarning(vm);
    SettingsRowState hint;
    hint.id = QString::fromLatin1(clusterHintRow);
    // The hint appears exactly when helpers are unavailable, and the layers and status rows both
    // require availability, so it is never shown beside them.
    hint.shown = !available;
    SettingsRowState layers;
    layers.id = QString::fromLatin1(layersRow);
    layers.shown = available && chosen;
    layers.sublabel = localized("settings.acceleration.prefill_helper.layers.sub",
                                "Auto splits the work by the measured speed of both computers.",
                                "Explains the helper's layer count");
    SettingsRowState status;
    status.id = QString::fromLatin1(statusRow);
    // The text is built here only to learn whether there is one; the row itself does not carry it.
    status.shown = available && statusText(vm).has_value();
    QList<SettingsRowState> list{picker, hint, layers, status};
    // Runs after the list is complete and each row's shown value is set.
    SettingsRowState::markLast(list);
    return list;
}

std::optional<QString> actionName(ButtonAction action)
{
    switch (action) {
    case ButtonAction::copy:
        return QStringLiteral("copy");
    case ButtonAction::retry:
        return QStringLiteral("retry");
    case ButtonAction::stop:
        return QStringLiteral("stop");
    case ButtonAction::saveAgain:
        // Listed by name instead of under a default, so a compiler that checks enum switches can
        // point out a newly added action.
        break;
    }
    return std::nullopt;
}

}
