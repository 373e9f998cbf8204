#pragma once

#include <QWidget>

#include <functional>

class QGridLayout;
class ThemeText;

// The clickable list of prompt placeholders under a prompt editor: a help
// line, then one row per placeholder with its token (a button that hands the
// token to `add`) and its current value or a description. The values are
// taken when the list is built and each time it is shown; nothing ticks.
class AskAIPlaceholderList : public QWidget {
    Q_OBJECT
public:
    explicit AskAIPlaceholderList(std::function<void(const QString& token)> add, QWidget* parent = nullptr);

    // Shows the values of now.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<void(const QString&)> add;
    QList<ThemeText*> examples;
};
