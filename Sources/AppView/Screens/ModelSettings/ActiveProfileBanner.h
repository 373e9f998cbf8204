#pragma once

#include "AppView/ViewModels/ModelSettings/ActiveProfileState.h"

#include <QWidget>

#include <functional>

class ProfileSurface;
class QHBoxLayout;
class ScopeDot;
class ThemeText;

// The card at the top of the profiles page: which profile the model's settings
// follow and, while there are unsaved working edits, the buttons that settle
// them. It only shows its state and calls back.
class ActiveProfileBanner : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void()>;
    ActiveProfileBanner(ActiveProfileState state, bool isSlim, Action onUpdateBasedOn, Action onSaveAsNew,
                        Action onRevert, QWidget* parent = nullptr);
    void setState(const ActiveProfileState& state);

    QString titleText() const;
    QString subtitleText() const;
    // The texts of the buttons shown, in order.
    QStringList actionTexts() const;

private:
    void refresh();

    ActiveProfileState state;
    Action onUpdateBasedOn;
    Action onSaveAsNew;
    Action onRevert;
    ProfileSurface* card;
    ScopeDot* dot;
    ThemeText* title;
    ThemeText* subtitle;
    QHBoxLayout* actions;
};
