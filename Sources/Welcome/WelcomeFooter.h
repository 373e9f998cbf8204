/*
 * Declares a fixed-height bar that holds a reference to the view model and rebuilds its primary
 * button as the model changes, so the model must outlive the bar, and primaryButton() must be
 * asked again after a step change.
 */
#pragma once

#include <QWidget>

class QHBoxLayout;
class WelcomeCTA;
class WelcomeSymbolButton;
class WelcomeText;
class WelcomeViewModel;

// The bar under every page: Back on the setup page, the last error, and the
// step's call to action.
class WelcomeFooter : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 72;

    explicit WelcomeFooter(WelcomeViewModel& vm, QWidget* parent = nullptr);

    WelcomeSymbolButton* backButton() const { return back; }
    WelcomeText* errorText() const { return error; }
    WelcomeSymbolButton* copyAddressButton() const { return copyAddress; }
    WelcomeCTA* primaryButton() const { return primary; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void rebuildPrimaryButton();

    WelcomeViewModel& vm;
    QHBoxLayout* row = nullptr;
    WelcomeSymbolButton* back = nullptr;
    QWidget* backSpace = nullptr;
    WelcomeText* error = nullptr;
    WelcomeSymbolButton* copyAddress = nullptr;
    WelcomeCTA* primary = nullptr;
    // The step and starting state the current button was built for; refresh() compares them with
    // the model.
    int shownStep = -1;
    bool shownStarting = false;
};
