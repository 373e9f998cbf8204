#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// How one row of a settings page shows for the model on screen: whether it is
// there at all, whether its control takes input, the line under its label (a
// lock reason replaces the usual text), the control's tooltip (the lock reason
// while locked, empty otherwise), a warning line, and whether it is the last
// row shown in its group (no separator under it).
struct SettingsRowState {
    SettingsRowState() = default;
    SettingsRowState(QString id, QString label, std::optional<QString> sublabel = std::nullopt, bool shown = true)
        : id(std::move(id)), label(std::move(label)), sublabel(std::move(sublabel)), shown(shown)
    {
    }

    QString id;
    QString label;
    std::optional<QString> sublabel;
    bool shown = true;
    bool enabled = true;
    QString toolTip;
    std::optional<QString> warning;
    bool isLast = false;

    bool operator==(const SettingsRowState&) const = default;

    // The last row shown in `rows` is the last of its group; no other is.
    static void markLast(QList<SettingsRowState>& rows);
    // The row called `id`, or none.
    static const SettingsRowState* find(const QList<SettingsRowState>& rows, const QString& id);
};
