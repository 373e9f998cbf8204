#pragma once

#include "Server/StartupNoticePresenting.h"

// The startup notice as a warning box above other windows, with one OK button.
class StartupNoticeAlert : public StartupNoticePresenting {
public:
    QCoro::Task<> presentStartupNotice(const QString& text) override;
};
