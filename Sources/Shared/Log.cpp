#include "Shared/Log.h"

Q_LOGGING_CATEGORY(lcConfig, "vorn.config")
Q_LOGGING_CATEGORY(lcServer, "vorn.server")
Q_LOGGING_CATEGORY(lcNet, "vorn.net")
Q_LOGGING_CATEGORY(lcApp, "vorn.app")
Q_LOGGING_CATEGORY(lcUi, "vorn.ui")
Q_LOGGING_CATEGORY(lcMenubar, "vorn.menubar")
Q_LOGGING_CATEGORY(lcAskAI, "vorn.askai")
Q_LOGGING_CATEGORY(lcUpdater, "vorn.updater")
