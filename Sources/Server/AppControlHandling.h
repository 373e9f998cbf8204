#pragma once

#include "Server/AppControlServer.h"

#include <QCoroTask>

// What carries out the control socket's commands. Runs on the main thread and
// never fails: every outcome is a reply.
class AppControlHandling {
public:
    virtual ~AppControlHandling() = default;
    virtual QCoro::Task<AppControlServer::Response> handleAppControl(AppControlServer::Command command) = 0;
};
