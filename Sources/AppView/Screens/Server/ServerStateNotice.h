#pragma once

#include <QWidget>

#include <functional>

class Spinner;
class ThemeText;
class VORNButton;

// What the Server screen shows in place of the server's settings until it has
// read them once: that it is reading them, that the server is not running
// (with Start), or that the read failed (with Try Again; the reason is the
// screen's error). The screen never shows built-in defaults as if they were
// the server's values.
class ServerStateNotice : public QWidget {
    Q_OBJECT
public:
    enum class Kind { loading, notRunning, failed };

    ServerStateNotice(std::function<void()> start, std::function<void()> retry, QWidget* parent = nullptr);

    void present(Kind kind);
    Kind kind() const { return shownKind; }
    QString title() const;
    QString detailText() const;
    VORNButton* actionButton() const { return action; }

private:
    std::function<void()> start;
    std::function<void()> retry;
    Kind shownKind = Kind::loading;
    Spinner* spinner;
    ThemeText* heading;
    ThemeText* detail;
    VORNButton* action;
};
