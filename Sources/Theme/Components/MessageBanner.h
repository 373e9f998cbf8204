#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class PinnedBannerLink;
class QVBoxLayout;

// The screen's current error and success messages as tinted boxes under the
// header, the error box first. Absent or empty texts show no box; with neither
// the banner takes no height. An error box leads with the reason the server
// gave; the full description is its tooltip. Inside a screen whose frame keeps
// a PinnedBanner in view, the messages are shown there instead, and this
// banner takes no height.
class MessageBanner : public QWidget {
    Q_OBJECT
public:
    MessageBanner(const std::optional<QString>& error, const std::optional<QString>& success, QWidget* parent = nullptr);

    // `errorField`: the key of the field the error belongs to, which is marked while it shows.
    void setMessages(const std::optional<QString>& error, const std::optional<QString>& success,
                     const QString& errorField = QString());
    // Gives the error box a Dismiss button that calls `dismiss`; pinned, the
    // frame's banner calls it on the user's Dismiss.
    void setDismiss(std::function<void()> dismiss);
    // The boxes shown, top to bottom.
    QList<QWidget*> boxes() const;

private:
    void rebuild();

    QVBoxLayout* column;
    std::optional<QString> error;
    std::optional<QString> success;
    std::function<void()> dismiss;
    PinnedBannerLink* link;
};
