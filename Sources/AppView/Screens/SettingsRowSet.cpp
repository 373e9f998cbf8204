/*
 * Keeps rows and their controls under string ids, so that a list of states can be applied to
 * existing widgets without rebuilding them. The pointers are guarded and the set owns nothing: a
 * widget deleted elsewhere reads as null.
 */
#include "AppView/Screens/SettingsRowSet.h"

#include "Theme/Components/Row.h"
#include "Theme/Components/TextInput.h"
#include "Theme/ThemeText.h"

#include <QLineEdit>

// Adding an id again replaces its entry but leaves the earlier row widget alone. The id "port"
// gives the object name "settings-row-port".
void SettingsRowSet::add(const QString& id, RowBase* row, QWidget* control)
{
    row->setObjectName(QStringLiteral("settings-row-") + id);
    entries.insert(id, {row, control});
}

// The new row is registered but not placed; the caller puts it into a layout.
Row* SettingsRowSet::addRow(const SettingsRowState& state, QWidget* trailing, QWidget* control)
{
    auto* row = new Row(state.label, state.sublabel, std::nullopt, state.isLast, trailing);
    // These explanations run longer than most rows': let them wrap whole.
    row->sublabelText()->setLines(ThemeText::Lines::wrap, 4);
    add(state.id, row, control ? control : trailing);
    // The row's label names its control, which shows no title of its own.
    if (auto* input = qobject_cast<TextInput*>(trailing))
        input->field()->setAccessibleName(state.label);
    else if (trailing && trailing->accessibleName().isEmpty())
        trailing->setAccessibleName(state.label);
    return row;
}

// Null for an unknown id as well as for a row already deleted.
RowBase* SettingsRowSet::row(const QString& id) const
{
    return entries.value(id).row;
}

QWidget* SettingsRowSet::control(const QString& id) const
{
    return entries.value(id).control;
}

void SettingsRowSet::apply(const QList<SettingsRowState>& states)
{
    for (const SettingsRowState& state : states) {
        const Entry entry = entries.value(state.id);
        // States without a row are skipped, and rows without a state in the list stay as they are.
        if (!entry.row)
            continue;
        entry.row->setLast(state.isLast);
        if (auto* row = qobject_cast<Row*>(entry.row.data()))
            row->setSublabel(state.sublabel);
        if (entry.control) {
            entry.control->setEnabled(state.enabled);
            entry.control->setToolTip(state.toolTip);
        }
        // Set last, so a row that appears already has its new text and lock.
        entry.row->setVisible(state.shown);
    }
}
