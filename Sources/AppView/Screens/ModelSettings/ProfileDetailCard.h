#pragma once

#include "AppView/ViewModels/ModelSettings/ActiveProfileState.h"
#include "Net/DTO/AnyCodable.h"
#include "Net/DTO/ProfileScope.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class ProfileDetailSections;
class RowSwitch;
class ThemeText;
class VORNButton;

// What one settings profile sets, at a glance, with the actions on it: the
// previewed, active or working profile of the profiles page, or the read-only
// server defaults. Drawn from its inputs; its buttons only call back.
class ProfileDetailCard : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString name;
        std::optional<ProfileScope> scope;
        AnyCodable::Map settings;
        bool isActive = false;
        bool isWorking = false;
        std::optional<ActiveProfileState::NamedProfileRef> basedOn;
        bool isWorkingBase = false;
        bool compact = false;
        bool hasWorking = false;
        std::function<void()> onApply;
        std::function<void()> onUpdateFromWorking;
        std::function<void()> onDelete;
        std::function<void()> onClosePreview;
        bool exposeAsModel = false;
        std::optional<QString> exposedModelId;
        bool hasEngineFields = false;
        std::function<void(bool)> onToggleExpose;
    };
    explicit ProfileDetailCard(Inputs inputs, QWidget* parent = nullptr);

    const Inputs& inputs() const { return in; }
    QString subtitleText() const;
    QString iconSymbol() const;
    QStringList badges() const { return badgeTexts; }
    // Buttons of the header, by their text ("trash" for the delete symbol).
    VORNButton* button(const QString& text) const;
    QStringList buttonTexts() const;
    RowSwitch* exposeSwitch() const { return expose; }
    ProfileDetailSections* sections() const { return body; }

    static QString subtitleText(const Inputs& inputs);

private:
    QWidget* header();
    QWidget* exposeRow();

    Inputs in;
    QStringList badgeTexts;
    QList<VORNButton*> buttons;
    RowSwitch* expose = nullptr;
    ProfileDetailSections* body = nullptr;
};
