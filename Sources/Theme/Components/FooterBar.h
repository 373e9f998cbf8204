#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class HintLine;
class PinnedBannerLink;
class ThemeText;

// The last element of a settings screen: a hint at the leading end and the
// screen's actions at the trailing end on one line, the error text under them.
// With no hint, no error and no actions it shows nothing at all. The error
// leads with the reason the server gave (the full description is its tooltip);
// inside a screen whose frame keeps a PinnedBanner in view, the error is shown
// there, where the user is looking, instead of under the actions.
class FooterBar : public QWidget {
    Q_OBJECT
public:
    FooterBar(const std::optional<QString>& hint, const std::optional<QString>& error, const QList<QWidget*>& actions,
              QWidget* parent = nullptr);
    // A footer without actions (placed into a layout, which parents it).
    FooterBar(const std::optional<QString>& hint, const std::optional<QString>& error);

    HintLine* hintLine() const { return hint; }
    ThemeText* errorText() const { return error; }
    bool hasActionLine() const { return actionLine != nullptr; }
    // The error as given (the full description), whether shown here or pinned.
    const std::optional<QString>& fullError() const { return given; }
    // Names the field the error belongs to by its key, so that field is marked.
    void setErrorField(const QString& key);
    // Ends the error where it is held when the user dismisses it in the banner.
    void setDismiss(std::function<void()> dismiss);

private:
    void showErrorHere(bool here);

    std::optional<QString> given;
    PinnedBannerLink* link = nullptr;
    HintLine* hint = nullptr;
    ThemeText* error = nullptr;
    QWidget* actionLine = nullptr;
};
