#pragma once

#include <QLoggingCategory>

// One logging category per area. Messages start with "Vorn: " (the updater's
// with "Vorn updater: ") and never carry a secret.
Q_DECLARE_LOGGING_CATEGORY(lcConfig)
Q_DECLARE_LOGGING_CATEGORY(lcServer)
Q_DECLARE_LOGGING_CATEGORY(lcNet)
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcUi)
Q_DECLARE_LOGGING_CATEGORY(lcMenubar)
Q_DECLARE_LOGGING_CATEGORY(lcAskAI)
Q_DECLARE_LOGGING_CATEGORY(lcUpdater)

// Writes the lines of the categories above to standard error as they stand,
// one per line, so each begins with its own "Vorn: "; the categories still
// filter (QT_LOGGING_RULES). Lines of other categories (Qt's own) keep Qt's
// form. Called once, first thing, by each executable's main().
void installLogFormat();
