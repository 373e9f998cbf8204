#pragma once

#include <QWidget>

#include <functional>

class ThemeText;

// A small window of the shell with an icon tile, a heading, a message and one
// button at the bottom right, drawn in the current theme.
class ShellMessageWindow : public QWidget {
    Q_OBJECT
public:
    ShellMessageWindow(const QString& heading, const QString& message, const QString& buttonTitle,
                       std::function<void()> action, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fitHeight();

    ThemeText* m_message;
};
