/*
 * Keeps a set of settings rows and their controls in step with the view model. Rows are registered
 * by id; a change signal starts a timer, whose timeout applies fresh row states and then runs the
 * registered refreshers. User edits travel the other way, through write callbacks into the view
 * model. The refreshers made for switches and text inputs hold raw pointers to those controls, so
 * the controls must exist for as long as refreshes can run.
 */
#include "AppView/Screens/ModelSettings/SettingsRowSet.h"

#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/PlainToolTip.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>

SettingsRowSet::SettingsRowSet(ModelSettingsScreenVM& vm, States states, QObject* parent)
    : QObject(parent)
    , vm(vm)
    , states(std::move(states))
{
    coalesce.setSingleShot(true);
    coalesce.setInterval(0);
    connect(&coalesce, &QTimer::timeout, this, &SettingsRowSet::refresh);
    // The parameter of the same name has been moved from by now, so the test has to read the
    // member. Without a states function no signal is connected, and the refreshers run only when
    // refresh() or scheduleRefresh() is called.
    if (this->states)
        connect(&vm, &ModelSettingsScreenVM::valueChanged, this, &SettingsRowSet::scheduleRefresh);
}

void SettingsRowSet::add(const QString& id, RowBase* row, QWidget* control)
{
    // A name the row already carries is kept; otherwise id "seed" gives "settings-row-seed".
    if (row->objectName().isEmpty())
        row->setObjectName(QStringLiteral("settings-row-") + id);
    // Ids must be unique: a second row with the same id replaces the first in the hash, while the
    // ordered list keeps both.
    entries.insert(id, {row, control});
    ordered.append(row);
}

Row* SettingsRowSet::addRow(const SettingsRowState& state, QWidget* trailing, QWidget* control)
{
    auto* row = new Row(state.label, state.sublabel, state.warning, state.isLast, trailing);
    // The explanations and lock reasons of these pages run longer than two lines; none is cut short.
    row->sublabelText()->setLines(ThemeText::Lines::wrap);
    add(state.id, row, control ? control : trailing);
    // The row's label names its control, which shows no title of its own.
    if (auto* input = qobject_cast<TextInput*>(trailing))
        input->field()->setAccessibleName(state.label);
    else if (trailing && trailing->accessibleName().isEmpty())
        trailing->setAccessibleName(state.label);
    return row;
}

Row* SettingsRowSet::addRow(const QString& id, const QString& label, QWidget* trailing, QWidget* control)
{
    return addRow(SettingsRowState(id, label), trailing, control);
}

RowBase* SettingsRowSet::row(const QString& id) const
{
    return entries.value(id).row.data();
}

QWidget* SettingsRowSet::control(const QString& id) const
{
    return entries.value(id).control.data();
}

void SettingsRowSet::apply(const QList<SettingsRowState>& list)
{
    for (const SettingsRowState& state : list) {
        const Entry entry = entries.value(state.id);
        // An unknown id yields a default entry with a null row, and the QPointer is also null once
        // a row is destroyed, so both cases are skipped. Rows the list does not mention stay as
        // they are.
        if (!entry.row)
            continue;
        entry.row->setLast(state.isLast);
        if (auto* labelled = qobject_cast<Row*>(entry.row.data())) {
            labelled->setSublabel(state.sublabel);
            labelled->setWarning(state.warning);
        }
        if (entry.control) {
            entry.control->setEnabled(state.enabled);
            entry.control->setToolTip(plainToolTip(state.toolTip));
        }
        entry.row->setVisible(state.shown);
    }
}

RowSwitch* SettingsRowSet::boundSwitch(ModelSettingsProperty property, std::function<void(bool)> write)
{
    // The property must hold a bool, since std::get throws on any other alternative.
    auto* control = new RowSwitch(std::get<bool>(vm.value(property)), std::move(write));
    onRefresh([this, control, property] { control->setOn(std::get<bool>(vm.value(property))); });
    return control;
}

RowSwitch* SettingsRowSet::profileSwitch(ModelSettingsProperty property)
{
    return boundSwitch(property, [this, property](bool on) { vm.bindProfile(property).set(on); });
}

TextInput* SettingsRowSet::profileText(ModelSettingsProperty property, TextInput::Options options)
{
    // These two options are set here whatever the caller passed.
    options.mono = true;
    options.field = ModelSettingsScreenVM::fieldKey(property);
    auto* control = new TextInput(std::get<QString>(vm.value(property)), std::move(options),
                                  [this, property](const QString& text) { vm.bindProfile(property).set(text); });
    onRefresh([this, control, property] {
        // The control's signals are held back while the text is set, so a refresh is not reported
        // as an edit.
        const QSignalBlocker blocker(control);
        control->setText(std::get<QString>(vm.value(property)));
    });
    return control;
}

QWidget* SettingsRowSet::popup(std::function<QVariant()> selection, std::function<QList<PopupOption>()> options,
                             std::function<void(const QVariant&)> write, int width)
{
    // The host stays in the row while the pop-up inside it may be replaced. A lock put on the host
    // therefore outlasts the swap, as Qt disables children added to a disabled parent.
    auto* host = new QWidget;
    auto* line = new QHBoxLayout(host);
    line->setContentsMargins(0, 0, 0, 0);
    host->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    struct Shown {
        QList<std::pair<QVariant, QString>> options;
        QPointer<Popup> control;
    };
    // Shared because the lambda is copied into the refreshers: the first build() and the later
    // refreshes must see the same pop-up and options.
    auto shown = std::make_shared<Shown>();
    const auto build = [host, line, shown, selection, options, write, width] {
        const QList<PopupOption> current = options();
        QList<std::pair<QVariant, QString>> flat;
        for (const PopupOption& option : current)
            flat.append({option.value, option.label});
        // Values, labels and their order all count. If only the selection moved, the pop-up is
        // kept; if one label changes, it is rebuilt.
        if (shown->control && flat == shown->options) {
            const QSignalBlocker blocker(shown->control.data());
            shown->control->setSelection(selection());
            return;
        }
        // On the first build this deletes null, which does nothing. Later, deleting the old pop-up
        // also takes it out of the layout.
        delete shown->control.data();
        shown->options = flat;
        shown->control = new Popup(selection(), QString(), current, write, width);
        line->addWidget(shown->control);
    };
    build();
    onRefresh(build);
    return host;
}

QWidget* SettingsRowSet::profilePopup(ModelSettingsProperty property, std::function<QList<PopupOption>()> options,
                                    int width)
{
    return popup([this, property] { return QVariant(std::get<QString>(vm.value(property))); }, std::move(options),
                 [this, property](const QVariant& value) { vm.bindProfile(property).set(value.toString()); }, width);
}

void SettingsRowSet::onRefresh(std::function<void()> refresher)
{
    refreshers.append(std::move(refresher));
}

void SettingsRowSet::scheduleRefresh()
{
    // Starting a running timer restarts it, so three changes within one handler lead to a single
    // timeout.
    coalesce.start();
}

void SettingsRowSet::refresh()
{
    if (states)
        apply(states());
    // A refresher must not call onRefresh(), because appending could reallocate the list being
    // walked.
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
