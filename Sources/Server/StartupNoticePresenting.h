#pragma once

#include <QCoroTask>
#include <QString>

// Shows the server's startup notice ("Server access is now limited to this
// computer") and finishes when the user has dismissed it.
class StartupNoticePresenting {
public:
    virtual ~StartupNoticePresenting() = default;
    virtual QCoro::Task<> presentStartupNotice(const QString& text) = 0;
};
