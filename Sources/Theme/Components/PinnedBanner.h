#pragma once

#include <QHash>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

// The messages of a screen kept in view above its scrolling content: each part
// of the screen that has an error or a success to show (a footer, a message
// banner) posts it here instead of showing it where it sits, which may be far
// below the fold. An error stays until its poster withdraws it or changes it,
// or until the user dismisses it. A poster that owns its error (a view model's
// held error) is told of the Dismiss and ends it itself, so the same text
// failing anew shows again; any other dismissed text comes back only when it
// is posted anew after it had gone. An error that belongs to one field marks the
// container's input of that field while the error is shown. A container makes
// itself the place for its descendants' messages by holding a PinnedBanner as a
// direct child.
//
// The banner is as tall as its messages at its width, up to a cap past which
// they scroll inside it. It paints the window's background and a hairline at
// its lower edge, so a frame may lay it over the top of its content and what
// is cut under it reads as covered.
class PinnedBanner : public QWidget {
    Q_OBJECT
public:
    struct Messages {
        std::optional<QString> error;
        std::optional<QString> success;
        // The key of the field the error belongs to (see TextInput::Options::field), or empty.
        QString field;
        bool operator==(const Messages&) const = default;
    };

    // The room under the last box, above the banner's drawn lower edge.
    static constexpr int bottomGap = 8;

    explicit PinnedBanner(QWidget* parent = nullptr);

    // The banner that shows the messages of `widget`: a direct child of its
    // nearest ancestor that holds one, within its own window; none otherwise.
    static PinnedBanner* serving(const QWidget* widget);

    // `dismiss`, when given, is how the poster ends its error on the user's Dismiss.
    void post(const QObject* poster, const Messages& messages, std::function<void()> dismiss = {});
    void withdraw(const QObject* poster);
    void dismiss(const QString& error);

    // The errors and successes shown now, top to bottom (errors first).
    QStringList shownErrors() const;
    QStringList shownSuccesses() const;
    // The keys of the fields that the shown errors belong to.
    QSet<QString> refusedFields() const;

    // The most height the banner takes; taller messages scroll inside it.
    void setHeightCap(int height);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

signals:
    // The messages shown changed (and with them, maybe, the banner's height).
    void shownChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The messages' height at `width`, uncapped.
    int wholeHeight(int width) const;
    void showScrollBarOnlyPastTheCap();
    void scheduleRebuild();
    void rebuild();
    void addBox(QWidget* box);
    void forgetGoneDismissals();

    QScrollArea* scroller;
    QWidget* content;
    QVBoxLayout* column;
    int heightCap = 200;
    QList<const QObject*> order;
    QHash<const QObject*, Messages> posted;
    QHash<const QObject*, std::function<void()>> dismissers;
    QSet<QString> dismissed;
    bool rebuildPending = false;
};
