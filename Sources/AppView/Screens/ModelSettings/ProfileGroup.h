#pragma once

#include "Net/DTO/ProfileScope.h"

#include <QMap>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class FlowLayout;
class ProfileChip;
class ProfileRefreshButton;
class ProfileSurface;
class QVBoxLayout;
class ThemeText;
class VORNButton;

// The profiles of one scope as a titled group of chips. It keeps no profile
// data: it shows its inputs and calls back. A single click previews, a double
// click renames in place (when the group can rename).
class ProfileGroup : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        ProfileScope scope = ProfileScope::model;
        QString label;
        QStringList names;
        QMap<QString, QString> displayNames;
        std::optional<QString> activeName;
        std::optional<QString> basedOnName;
        std::optional<QString> previewName;
        bool canSaveCurrent = false;
        bool isRefreshing = false;
    };
    struct Callbacks {
        std::function<void(const QString&)> onSelect;
        std::function<void()> onSaveCurrent;
        std::function<void()> onRefresh;                                 // none: no refresh button
        std::function<void(const QString&, const QString&)> onRename;    // none: no renaming
    };
    ProfileGroup(Inputs inputs, Callbacks callbacks, QWidget* parent = nullptr);

    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return current; }

    ProfileChip* chip(const QString& name) const;
    QList<ProfileChip*> chips() const { return chipList; }
    QString emptyText() const;
    ProfileRefreshButton* refreshButton() const { return refresh; }
    VORNButton* saveCurrentButton() const { return saveCurrent; }
    const std::optional<QString>& renamingName() const { return renaming; }

private:
    void rebuildChips();
    void refreshFlags();
    void startRename(const QString& name);
    void commitRename(const QString& original, const QString& text);
    void endRename();
    QString displayText(const QString& name) const;

    Inputs current;
    Callbacks callbacks;
    std::optional<QString> renaming;
    ThemeText* title;
    ProfileRefreshButton* refresh = nullptr;
    VORNButton* saveCurrent = nullptr;
    ProfileSurface* area;
    QVBoxLayout* areaLayout;
    ThemeText* empty;
    QWidget* emptyHost;
    QWidget* flowHost;
    FlowLayout* flow;
    QList<ProfileChip*> chipList;
};
