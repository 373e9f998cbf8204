#pragma once

#include "AppView/SettingsSearchEntry.h"

#include <QScrollArea>

#include <functional>
#include <optional>

class SettingsSearchResultRow;
class ThemeText;
class QVBoxLayout;

// The list that takes the sidebar's place while a search is typed: one row per
// result, the highlighted one marked, "No settings found" when there is none.
// Up and down move the highlight (reported through `highlight`); a pressed row
// is reported through `activate`.
class SettingsSearchResults : public QScrollArea {
    Q_OBJECT
public:
    SettingsSearchResults(std::function<void(const SettingsSearchEntry&)> activate,
                          std::function<void(const QString&)> highlight, QWidget* parent = nullptr);

    void setResults(const QList<SettingsSearchEntry>& results, const std::optional<QString>& highlightedID);
    QList<SettingsSearchResultRow*> rows() const { return shownRows; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void(const SettingsSearchEntry&)> activate;
    std::function<void(const QString&)> highlight;
    QVBoxLayout* column;
    ThemeText* empty;
    QWidget* emptyState;
    QList<SettingsSearchResultRow*> shownRows;
    QList<SettingsSearchEntry> shownResults;
    std::optional<QString> highlightedID;
};
