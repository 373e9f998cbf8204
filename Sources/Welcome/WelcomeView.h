#pragma once

#include <QWidget>

class QScrollArea;
class QVBoxLayout;
class WelcomeFooter;
class WelcomeViewModel;

// The wizard's root: the page of the current step over the backdrop, with the
// footer under it. A page is built afresh each time its step is entered. Where
// the window is shorter than the page (a small screen), the page scrolls and
// the footer, with its buttons and messages, stays in view.
class WelcomeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int viewWidth = 680;
    static constexpr int viewHeight = 620;

    explicit WelcomeView(WelcomeViewModel& vm, QWidget* parent = nullptr);

    QWidget* page() const { return current; }
    WelcomeFooter* footer() const { return bar; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showStep();
    void orderFooterAfterPage();

    WelcomeViewModel& vm;
    QVBoxLayout* stack = nullptr;
    QScrollArea* scroller = nullptr;
    QWidget* current = nullptr;
    WelcomeFooter* bar = nullptr;
    int shownStep = -1;
};
