#include "App/StartupNoticeAlert.h"

#include <QCoroSignal>
#include <QMessageBox>

QCoro::Task<> StartupNoticeAlert::presentStartupNotice(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Vorn"),
                    QStringLiteral("Server access is now limited to this computer"), QMessageBox::Ok);
    box.setInformativeText(text);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.open();
    box.raise();
    box.activateWindow();
    // Modal for the user, but the main loop keeps running while it is shown.
    auto finished = qCoro(&box, &QMessageBox::finished);
    co_await finished;
}
