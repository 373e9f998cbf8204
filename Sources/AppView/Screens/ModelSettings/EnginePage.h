#pragma once

#include <QWidget>

class HintLine;
class ModelSettingsScreenVM;

// Wraps a settings page that only the built-in engine reads: while an external
// engine serves the model, a note says so and the page is shown but not editable.
class EnginePage : public QWidget {
    Q_OBJECT
public:
    EnginePage(ModelSettingsScreenVM& vm, QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return wrapped; }
    HintLine* note() const { return hint; }

private:
    void refresh();

    ModelSettingsScreenVM& vm;
    QWidget* noteHost;
    HintLine* hint;
    QWidget* wrapped;
};
