/*
 * Keeps a set of settings rows in step with a view model. Rows are registered under an id, and the
 * controls built here register a refresher that reads their value back. A change in the view model
 * starts a timer, and refresh then applies the states from the callback to the rows and runs the
 * refreshers. The constructor does not refresh, so the states reach the rows only with the first
 * refresh.
 */
#include "AppView/Screens/EngineRowSet.h"

#include "AppView/ViewModels/ModelSettingsScreenVM.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

EngineRowSet::EngineRowSet(ModelSettingsScreenVM& vm, States states, QObject* parent)
    : QObject(parent)
    , vm(vm)
    , states(std::move(states))
{
    // With a single shot of zero length, several changes signalled in one go restart the same
    // timer and end in one refresh once control is back in the event loop.
    coalesce.setSingleShot(true);
    coalesce.setInterval(0);
    connect(&coalesce, &QTimer::timeout, this, &EngineRowSet::refresh);
    connect(&vm, &ModelSettingsScreenVM::valueChanged, this, &EngineRowSet::scheduleRefresh);
}

Row* EngineRowSet::addRow(const QString& id, const QString& label, QWidget* trailing, QWidget* control)
{
    auto* row = new Row(label, std::nullopt, std::nullopt, false, trailing);
    // The explanations and lock reasons of these pages run longer than two lines; none is cut short.
    if (ThemeText* sublabel = row->sublabelText())
        sublabel->setLines(ThemeText::Lines::wrap);
    row->setObjectName(QStringLiteral("engine-row-") + id);
    // The control is the widget that refresh enables and gives a tooltip. It is named separately
    // when it is only a part of the trailing widget.
    addFreeRow(id, row, control ? control : trailing);
    return row;
}

void EngineRowSet::addFreeRow(const QString& id, RowBase* row, QWidget* control)
{
    // A name set beforehand is kept, including the one addRow has just given.
    if (row->objectName().isEmpty())
        row->setObjectName(QStringLiteral("engine-row-") + id);
    entries.insert(id, {row, control});
    ordered.append(row);
}

RowBase* EngineRowSet::row(const QString& id) const
{
    // An unknown id yields a default entry, so the result is null.
    return entries.value(id).row.data();
}

QWidget* EngineRowSet::control(const QString& id) const
{
    return entries.value(id).control.data();
}

RowSwitch* EngineRowSet::boundSwitch(ModelSettingsProperty property, std::function<void(bool)> write)
{
    // The property has to hold a bool: std::get throws for any other type. The same goes for
    // QString in the text and popup variants.
    auto* control = new RowSwitch(std::get<bool>(vm.value(property)), std::move(write));
    // The refresher holds a plain pointer, so the control has to live for as long as refreshes can
    // run.
    onRefresh([this, control, property] { control->setOn(std::get<bool>(vm.value(property))); });
    return control;
}

RowSwitch* EngineRowSet::profileSwitch(ModelSettingsProperty property)
{
    return boundSwitch(property, [this, property](bool on) { vm.bindProfile(property).set(on); });
}

TextInput* EngineRowSet::profileText(ModelSettingsProperty property, TextInput::Options options)
{
    options.mono = true;
    auto* control = new TextInput(std::get<QString>(vm.value(property)), std::move(options),
                                  [this, property](const QString& text) { vm.bindProfile(property).set(text); });
    onRefresh([this, control, property] {
        // Blocked so that text read back from the view model is not signalled as if the user had
        // typed it.
        const QSignalBlocker blocker(control);
        control->setText(std::get<QString>(vm.value(property)));
    });
    return control;
}

// Returns a host widget that stays in the row while the popup inside it is replaced whenever its
// options change. Callers can therefore keep the host as their control.
QWidget* EngineRowSet::popup(std::function<QVariant()> selection, std::function<QList<PopupOption>()> options,
                             std::function<void(const QVariant&)> write, int width)
{
    auto* host = new QWidget;
    auto* line = new QHBoxLayout(host);
    line->setContentsMargins(0, 0, 0, 0);
    host->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    struct Shown {
        QList<std::pair<QVariant, QString>> options;
        QPointer<Popup> control;
    };
    // Shared because build is copied into the refreshers: the call below and the later refreshes
    // must see the same popup and options.
    auto shown = std::make_shared<Shown>();
    const auto build = [host, line, shown, selection, options, write, width] {
        const QList<PopupOption> current = options();
        QList<std::pair<QVariant, QString>> flat;
        for (const PopupOption& option : current)
            flat.append({option.value, option.label});
        // With equal values and labels only the selection moves, and the popup survives. A changed
        // label alone is enough for a rebuild.
        if (shown->control && flat == shown->options) {
            const QSignalBlocker blocker(shown->control.data());
            shown->control->setSelection(selection());
            return;
        }
        // Null on the first run, where delete does nothing.
        delete shown->control.data();
        shown->options = flat;
        shown->control = new Popup(selection(), QString(), current, write, width);
        line->addWidget(shown->control);
    };
    build();
    onRefresh(build);
    return host;
}

QWidget* EngineRowSet::profilePopup(ModelSettingsProperty property, std::function<QList<PopupOption>()> options,
                                    int width)
{
    return popup([this, property] { return QVariant(std::get<QString>(vm.value(property))); }, std::move(options),
                 [this, property](const QVariant& value) { vm.bindProfile(property).set(value.toString()); }, width);
}

void EngineRowSet::onRefresh(std::function<void()> refresher)
{
    refreshers.append(std::move(refresher));
}

void EngineRowSet::scheduleRefresh()
{
    coalesce.start();
}

void EngineRowSet::refresh()
{
    const QList<EngineRowState> list = states();
    for (const EngineRowState& state : list) {
        // A state without a row is skipped, and a row without a state keeps its present look.
        const Entry entry = entries.value(state.id);
        if (!entry.row)
            continue;
        entry.row->setVisible(state.shown);
        entry.row->setLast(state.isLast);
        // Free rows of other types have no sublabel or warning to set here, but still follow the
        // visibility, the last flag and the control's state.
        if (auto* labelled = qobject_cast<Row*>(entry.row.data())) {
            labelled->setSublabel(state.sublabel);
            labelled->setWarning(state.warning);
        }
        if (entry.control) {
            entry.control->setEnabled(state.enabled);
            entry.control->setToolTip(state.toolTip);
        }
    }
    for (const auto& refresher : std::as_const(refreshers))
        refresher();
}

QList<PopupOption> popupOptions(const QList<SettingsOption>& options)
{
    QList<PopupOption> list;
    for (const SettingsOption& option : options)
        list.append({option.value, option.label});
    return list;
}
