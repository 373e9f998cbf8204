#pragma once

#include <QWidget>

class WelcomeText;
class WelcomeViewModel;

// The last page: the server's address and how its start went.
class WelcomeCompleteBody : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeCompleteBody(WelcomeViewModel& vm, QWidget* parent = nullptr);

    WelcomeText* description() const { return text; }
    WelcomeText* status() const { return statusLine; }

private:
    void refresh();

    WelcomeViewModel& vm;
    WelcomeText* text = nullptr;
    WelcomeText* statusLine = nullptr;
};
