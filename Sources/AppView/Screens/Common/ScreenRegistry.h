#pragma once

#include "AppView/AppViewVM.h"

#include <QString>

class AppServices;
class QWidget;

// What a screen is built from.
struct ScreenContext {
    AppServices& services;
    // The open model, for the per-model settings screen; empty otherwise.
    QString modelID;
};

// The one table from each screen of the main window to the factory that builds
// it; a screen of its own registers by replacing its line. A per-model settings
// screen is kept while the open model changes and is told the new identifier
// through its `setModelID(QString)` slot.
namespace ScreenRegistry {

QWidget* makeScreen(const AppViewVM::Screen& screen, const ScreenContext& context);

}
