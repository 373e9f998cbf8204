#pragma once

#include <QList>
#include <QString>

#include <optional>

// How one row of an engine settings page shows for the model on screen:
// whether it is there at all, whether its control takes input, the line under
// its label (a lock reason replaces the usual text), the control's tooltip
// (empty unless locked with a reason), a warning line, and whether it is the
// last row shown in its group (no separator under it).
struct EngineRowState {
    QString id;
    bool shown = true;
    bool enabled = true;
    std::optional<QString> sublabel;
    QString toolTip;
    std::optional<QString> warning;
    bool isLast = false;

    bool operator==(const EngineRowState&) const = default;

    // An enabled row without tooltip or warning.
    static EngineRowState make(const char* id, bool shown, std::optional<QString> sublabel = std::nullopt);

    // Marks the last shown row of `rows` as the last of its group, and no other.
    static void markLast(QList<EngineRowState>& rows);
    // The row called `id`, or none.
    static const EngineRowState* find(const QList<EngineRowState>& rows, const QString& id);
};
