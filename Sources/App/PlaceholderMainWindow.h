#pragma once

#include "App/ShellMessageWindow.h"

class AppServices;

// The main window until the real one exists: the server's state and endpoint,
// following AppServices.
class PlaceholderMainWindow : public ShellMessageWindow {
    Q_OBJECT
public:
    explicit PlaceholderMainWindow(AppServices& services, QWidget* parent = nullptr);

private:
    void refresh();

    AppServices& m_services;
};
