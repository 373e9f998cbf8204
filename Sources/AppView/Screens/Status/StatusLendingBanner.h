#pragma once

#include <QWidget>

#include <chrono>

class AppServices;
class QBoxLayout;
class StatusLendingBannerVM;
class ThemeText;
class VORNButton;

// The notice under the server card while this computer lends its prefill to
// another one: the sentence naming the other machine, the layers and the
// model, and Stop. Takes no space while nothing is lent. Polls while shown.
class StatusLendingBanner : public QWidget {
    Q_OBJECT
public:
    explicit StatusLendingBanner(AppServices& services, QWidget* parent = nullptr);
    // `pollPeriod` is the pause after each read (a seam for tests).
    StatusLendingBanner(AppServices& services, std::chrono::milliseconds pollPeriod, QWidget* parent = nullptr);

    StatusLendingBannerVM& viewModel() const { return *vm; }
    QWidget* card() const { return box; }
    ThemeText* sentence() const { return text; }
    ThemeText* errorLine() const { return error; }
    VORNButton* stopButton() const { return stop; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showState();

    StatusLendingBannerVM* vm;
    QWidget* box;
    ThemeText* text;
    ThemeText* error;
    VORNButton* stop;
};
