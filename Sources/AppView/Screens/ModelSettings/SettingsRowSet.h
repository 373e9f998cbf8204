#pragma once

#include "AppView/ViewModels/ModelSettings/ModelSettingsProperties.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "AppView/ViewModels/ModelSettings/SettingsRowState.h"
#include "Theme/Components/PopupOption.h"
#include "Theme/Components/TextInput.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class Row;
class RowBase;
class RowSwitch;

// The rows of one settings group or section by name, each with the control its
// lock applies to. apply() shows a fresh list of row states in place: rows come
// and go, "last row" separators follow, a locked control is disabled with its
// reason as tooltip and under the label. Given its row states, the set shows
// them again by itself after every change of the view model; the controls it
// makes then follow the view model's values without writing them back.
class SettingsRowSet : public QObject {
    Q_OBJECT
public:
    using States = std::function<QList<SettingsRowState>()>;

    // Without `states` the owner calls apply() itself.
    explicit SettingsRowSet(ModelSettingsScreenVM& vm, States states = {}, QObject* parent = nullptr);

    void add(const QString& id, RowBase* row, QWidget* control = nullptr);
    // A labelled row made from `state`, with `trailing` at its end; `control`
    // is what its lock disables (the trailing view when none is named).
    Row* addRow(const SettingsRowState& state, QWidget* trailing, QWidget* control = nullptr);
    Row* addRow(const QString& id, const QString& label, QWidget* trailing, QWidget* control = nullptr);
    // Every row in the order added.
    const QList<QWidget*>& rowWidgets() const { return ordered; }
    RowBase* row(const QString& id) const;
    QWidget* control(const QString& id) const;
    void apply(const QList<SettingsRowState>& states);

    // Controls bound to a field of the view model. `write` receives each user
    // change (a bindProfile or bind setter); the control follows the field.
    RowSwitch* boundSwitch(ModelSettingsProperty property, std::function<void(bool)> write);
    RowSwitch* profileSwitch(ModelSettingsProperty property);
    TextInput* profileText(ModelSettingsProperty property, TextInput::Options options);
    // A pop-up whose options are read anew at each refresh; the view swaps in a
    // fresh pop-up only when they change.
    QWidget* popup(std::function<QVariant()> selection, std::function<QList<PopupOption>()> options,
                   std::function<void(const QVariant&)> write, int width);
    QWidget* profilePopup(ModelSettingsProperty property, std::function<QList<PopupOption>()> options, int width);

    // Work of the view's own at each refresh, after the rows.
    void onRefresh(std::function<void()> refresher);
    // Shows the row states anew, then runs the view's own refreshers.
    void refresh();
    // A refresh after the current event, once however many changes come before it.
    void scheduleRefresh();

private:
    struct Entry {
        QPointer<RowBase> row;
        QPointer<QWidget> control;
    };

    ModelSettingsScreenVM& vm;
    States states;
    QHash<QString, Entry> entries;
    QList<QWidget*> ordered;
    QList<std::function<void()>> refreshers;
    QTimer coalesce;
};

// Pop-up options from the view model's value and label pairs.
QList<PopupOption> popupOptions(const QList<SettingsOption>& options);
