#pragma once

#include <QWidget>

#include <functional>

class WelcomeView;
class WelcomeViewModel;

// The wizard's fixed-size window. It refuses to close while the server is
// being started, so no attempt is cut off half-way.
class WelcomeWindow : public QWidget {
    Q_OBJECT
public:
    WelcomeWindow(WelcomeViewModel& vm, std::function<void()> onClosed);

    WelcomeView* view() const { return content; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WelcomeViewModel& vm;
    WelcomeView* content;
    std::function<void()> onClosed;
};
