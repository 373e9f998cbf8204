#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class UpdateControlling;

// The updates block of the Status screen, read straight from the update
// controller: the status row's two lines and its one button, and the four
// preferences, each written back to the controller. Holds no state of its own;
// changed() follows every change of the controller's state, error or
// preferences. Main thread only.
class StatusUpdatesVM : public QObject {
    Q_OBJECT

public:
    struct Action {
        QString label;
        bool primary = false;
        bool enabled = false;
        bool operator==(const Action&) const = default;
    };
    struct ChannelOption {
        QString value;
        QString label;
    };

    explicit StatusUpdatesVM(UpdateControlling& updates, QObject* parent = nullptr);

    QString primaryLine() const;
    // The controller's notice (a release that did not start here), shown as a
    // warning above the second line in every state while it stands.
    std::optional<QString> notice() const;
    QString secondaryLine() const;
    // The secondary line is the controller's error beside an offered update.
    bool secondaryIsError() const;
    Action action() const;
    // Check Now or Review Update; nothing while the button is disabled.
    void performAction();

    static QList<ChannelOption> channelOptions();
    QString channel() const;
    void setChannel(const QString& channel);
    bool autoCheck() const;
    void setAutoCheck(bool on);
    bool backgroundDownload() const;
    void setBackgroundDownload(bool on);
    bool autoNotify() const;
    void setAutoNotify(bool on);

    // "Never checked", "Last checked today at …" or "Last checked …" (`now`
    // decides what today is).
    static QString lastCheckedText(const std::optional<QDateTime>& lastChecked,
                                   const QDateTime& now = QDateTime::currentDateTime());
    // After a failed check: "No check has succeeded yet", "Last successful
    // check today at …" or "Last successful check …".
    static QString lastSuccessfulCheckText(const std::optional<QDateTime>& lastSuccess,
                                           const QDateTime& now = QDateTime::currentDateTime());

signals:
    void changed();

private:
    // The medium date and short time of the locale ("Dec 19, 2026 14:36").
    static QString dateAndTime(const QDateTime& local);

    UpdateControlling& m_updates;
};
