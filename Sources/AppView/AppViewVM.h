#pragma once

#include "AppView/AppSection.h"
#include "AppView/SettingsSearchEntry.h"
#include "Updater/AvailableUpdate.h"

#include <QObject>
#include <QString>

#include <optional>

class AppServices;

// The main window without its widgets: the shown section, the settings search
// with its highlighted result, the titles of the right column, which screen the
// section shows, and the update offer it mirrors from the update controller.
// Turns the navigation requests set on AppServices into a change of section.
class AppViewVM : public QObject {
    Q_OBJECT
public:
    // Which screen the right column holds: the section's, or for Models with a
    // model open, the per-model settings.
    struct Screen {
        AppSection section = AppSection::status;
        bool modelDetail = false;
        bool operator==(const Screen&) const = default;
    };

    explicit AppViewVM(AppServices& services, QObject* parent = nullptr);

    AppServices& services() const { return app; }

    // Applies a section request and an update offer that were set before the
    // window's content first showed; call once when it does.
    void start();

    AppSection selection() const { return selected; }
    // The sidebar's choice: empty is ignored; leaving Models closes a model's
    // settings, leaving Ask AI its sub-page.
    void select(std::optional<AppSection> section);
    Screen screen() const;
    bool ownsScrollView() const { return screen().modelDetail; }
    std::optional<QString> detailTitle() const;
    std::optional<QString> detailSubtitle() const;
    // The column's title: the detail title, else the section's own.
    QString title() const;

    const QString& query() const { return settingsQuery; }
    void setQuery(const QString& query);
    // Results take the sidebar's place while the trimmed query is not empty.
    bool showsResults() const { return !settingsQuery.trimmed().isEmpty(); }
    QList<SettingsSearchEntry> results() const;
    const std::optional<QString>& highlightedSettingID() const { return highlighted; }
    void setHighlightedSettingID(const std::optional<QString>& id);
    void openSetting(const SettingsSearchEntry& entry);
    // The highlighted result, else the first; nothing without results.
    void openHighlightedSetting();

    const std::optional<AvailableUpdate>& presentedUpdate() const { return presented; }
    // The confirmation's Later: the controller stops offering this version on its own.
    void later();
    // The confirmation's Install; the offer stays open when the controller reports an error.
    void confirm();
    // The confirmation went away by any means.
    void sheetDismissed();

signals:
    void selectionChanged();
    void screenChanged();
    void titlesChanged();
    void searchChanged();
    void presentedUpdateChanged();

private:
    void applyRequestedSection();
    void modelDetailDidChange();
    void mirrorConfirmation();
    void setSelection(AppSection section);
    void leaveSectionState(AppSection section);

    AppServices& app;
    AppSection selected = AppSection::status;
    Screen shownScreen;
    QString settingsQuery;
    std::optional<QString> highlighted;
    std::optional<AvailableUpdate> presented;
};
