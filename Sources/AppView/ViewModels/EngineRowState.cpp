/*
 * Builds settings-page rows, flags the last shown one and finds rows by exact id.
 */
#include "AppView/ViewModels/EngineRowState.h"

EngineRowState EngineRowState::make(const char* id, bool shown, std::optional<QString> sublabel)
{
    EngineRowState state;
    state.id = QString::fromLatin1(id);
    state.shown = shown;
    state.sublabel = std::move(sublabel);
    return state;
}

void EngineRowState::markLast(QList<EngineRowState>& rows)
{
    bool seenShown = false;
    // Walking backwards, the first shown row met is the last: shown true, true, false gives isLast
    // false, true, false.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        it->isLast = it->shown && !seenShown;
        seenShown = seenShown || it->shown;
    }
}

// The result points into `rows`, so it holds only while that list lives unchanged.
const EngineRowState* EngineRowState::find(const QList<EngineRowState>& rows, const QString& id)
{
    for (const EngineRowState& row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}
