/*
 * Shows the tray's alerts as message boxes and hands the user's choice back through a coroutine.
 * Each present method builds its box, shows it without blocking, then suspends until the box
 * reports that it finished. The box is a local of the suspended coroutine, so it stays alive for
 * the whole wait. closeIconNotice() lets other code end a pending notice early.
 */
#include "Menubar/MenubarAlertBox.h"

#include "Shared/Localized.h"
#include "Theme/Components/MessageBoxWidth.h"
#include "Theme/Components/PlainTextBox.h"

#include <QApplication>
#include <QCoroSignal>
#include <QMessageBox>
#include <QPushButton>

namespace {

void raise(QMessageBox& box)
{
    // The informative text may quote the server's output: plain text only.
    showAsPlainText(box);
    fitInformativeWidth(box);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // open() returns at once, unlike exec(), which would spin a nested event loop; the callers
    // wait on the finished signal instead.
    box.open();
    box.raise();
    box.activateWindow();
}

} // namespace

QCoro::Task<MenubarAlertPresenting::FailureChoice> MenubarAlertBox::presentServerFailure(QString title,
                                                                                         QString informativeText)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Vorn"), title);
    box.setInformativeText(informativeText);
    QPushButton* openLog = box.addButton(localized("menubar.alert.open_log", "Open Log"), QMessageBox::AcceptRole);
    QPushButton* openSettings = box.addButton(localized("menubar.alert.open_settings", "Open Settings"),
                                              QMessageBox::ActionRole);
    QPushButton* dismiss = box.addButton(localized("menubar.alert.dismiss", "Dismiss"), QMessageBox::RejectRole);
    box.setDefaultButton(openLog);
    box.setEscapeButton(dismiss);
    raise(box);
    m_serverFailure = &box;
    auto finished = qCoro(&box, &QMessageBox::finished);
    co_await finished;
    if (box.clickedButton() == openLog)
        co_return FailureChoice::openLog;
    if (box.clickedButton() == openSettings)
        co_return FailureChoice::openSettings;
    // Anything but the two buttons tested above counts as dismissing, Escape included, since it is
    // tied to the Dismiss button.
    co_return FailureChoice::dismiss;
}

QCoro::Task<> MenubarAlertBox::presentPortConflict(QString title, QString informativeText)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Vorn"), title);
    box.setInformativeText(informativeText);
    box.addButton(localized("menubar.alert.ok", "OK"), QMessageBox::AcceptRole);
    raise(box);
    auto finished = qCoro(&box, &QMessageBox::finished);
    co_await finished;
}

QCoro::Task<bool> MenubarAlertBox::presentIconNotice(QString title, QString informativeText, bool offerLog)
{
    // These texts name the desktop's own settings and stay in English, like the log they point to.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Vorn"), title);
    box.setInformativeText(informativeText);
    QPushButton* viewLog = offerLog ? box.addButton(QStringLiteral("View Log"), QMessageBox::ActionRole) : nullptr;
    QPushButton* close = box.addButton(offerLog ? QStringLiteral("Dismiss") : QStringLiteral("Done"),
                                       QMessageBox::RejectRole);
    box.setDefaultButton(close);
    box.setEscapeButton(close);
    raise(box);
    m_iconNotice = &box;
    auto finished = qCoro(&box, &QMessageBox::finished);
    co_await finished;
    // viewLog is null when no log was offered; without that test a box closed with no button
    // clicked would compare null with null and answer true.
    co_return viewLog && box.clickedButton() == viewLog;
}

void MenubarAlertBox::closeIconNotice()
{
    // reject() makes the box finish, which resumes presentIconNotice() with an answer of false.
    if (m_iconNotice)
        m_iconNotice->reject();
}
