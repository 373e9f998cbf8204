#pragma once

#include "Menubar/MenubarAlertPresenting.h"

#include <QMessageBox>
#include <QPointer>

// The tray's alerts as message boxes above other windows. The main loop keeps
// running while one is shown.
class MenubarAlertBox : public MenubarAlertPresenting {
public:
    QCoro::Task<FailureChoice> presentServerFailure(QString title, QString informativeText) override;
    bool serverFailureShown() const override { return m_serverFailure && m_serverFailure->isVisible(); }
    QCoro::Task<> presentPortConflict(QString title, QString informativeText) override;
    QCoro::Task<bool> presentIconNotice(QString title, QString informativeText, bool offerLog) override;
    void closeIconNotice() override;

private:
    QPointer<QMessageBox> m_serverFailure;
    QPointer<QMessageBox> m_iconNotice;
};
