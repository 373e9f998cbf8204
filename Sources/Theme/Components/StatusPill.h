#pragma once

#include "Theme/VORNTheme.h"

#include <QWidget>

// The small capsule showing the state of something that runs: a 6-point dot and
// a short label on a tinted capsule, or the dot alone in the compact form.
class StatusPill : public QWidget {
    Q_OBJECT
public:
    struct Status {
        enum class Kind { running, starting, stopping, stopped, error, custom };
        Kind kind = Kind::stopped;
        // Only for `custom`.
        QColor color;
        QString label;
        bool fillBg = false;

        static Status running() { return {Kind::running, {}, {}, false}; }
        static Status starting() { return {Kind::starting, {}, {}, false}; }
        static Status stopping() { return {Kind::stopping, {}, {}, false}; }
        static Status stopped() { return {Kind::stopped, {}, {}, false}; }
        static Status error() { return {Kind::error, {}, {}, false}; }
        static Status custom(const QColor& color, const QString& label, bool fillBg)
        {
            return {Kind::custom, color, label, fillBg};
        }

        bool operator==(const Status& other) const
        {
            if (kind != other.kind)
                return false;
            return kind != Kind::custom || (color == other.color && label == other.label && fillBg == other.fillBg);
        }
    };

    // The colours and label a status is drawn with in a theme.
    struct Look {
        QColor dot;
        QColor text;
        QColor bg;
        QString label;
    };

    explicit StatusPill(Status status, bool compact = false, QWidget* parent = nullptr);

    void setStatus(const Status& status);
    Status status() const { return current; }
    static Look lookFor(const Status& status, const VORNTheme& theme);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static Look baseLook(const Status& status, const VORNTheme& theme);

    Status current;
    bool compact;
};
