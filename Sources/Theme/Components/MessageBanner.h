#pragma once

#include <QWidget>

#include <optional>

class QVBoxLayout;

// The screen's current error and success messages as tinted boxes under the
// header, the error box first. Absent or empty texts show no box; with neither
// the banner takes no height.
class MessageBanner : public QWidget {
    Q_OBJECT
public:
    MessageBanner(const std::optional<QString>& error, const std::optional<QString>& success, QWidget* parent = nullptr);

    void setMessages(const std::optional<QString>& error, const std::optional<QString>& success);
    // The boxes shown, top to bottom.
    QList<QWidget*> boxes() const;

private:
    QVBoxLayout* column;
};
