#pragma once

#include "Welcome/WelcomeDesktop.h"

class QWidget;

// The wizard's desktop facilities on this system: a modal folder dialog over
// the wizard's window, and the default browser through xdg-open, whose exit
// status says whether a browser took the address.
class SystemWelcomeDesktop : public WelcomeDesktop {
public:
    void setDialogParent(QWidget* parent) { dialogParent = parent; }

    std::optional<QString> chooseFolder(const QString& prompt, const QString& message,
                                        const QString& startFolder) override;
    QCoro::Task<Opening> openURL(QUrl url) override;

private:
    QWidget* dialogParent = nullptr;
};
