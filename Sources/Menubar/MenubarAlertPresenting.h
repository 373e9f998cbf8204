#pragma once

#include <QCoroTask>
#include <QString>

// Shows the tray's alerts and finishes when the user has answered. Modal for
// the user; the main loop keeps running meanwhile.
class MenubarAlertPresenting {
public:
    enum class FailureChoice { openLog, openSettings, dismiss };

    virtual ~MenubarAlertPresenting() = default;
    // Buttons "Open Log", "Open Settings", "Dismiss", in that order.
    virtual QCoro::Task<FailureChoice> presentServerFailure(QString title, QString informativeText) = 0;
    // A server-failure alert is on screen now (its answer may still be on its way to the caller).
    virtual bool serverFailureShown() const = 0;
    // One button, "OK".
    virtual QCoro::Task<> presentPortConflict(QString title, QString informativeText) = 0;
    // The tray icon's notices: "View Log" and "Dismiss" when `offerLog`, else
    // "Done". True when the user chose View Log.
    virtual QCoro::Task<bool> presentIconNotice(QString title, QString informativeText, bool offerLog) = 0;
    // Closes the icon notice on screen, if any, as if dismissed: what it says is no longer true.
    virtual void closeIconNotice() = 0;
};
