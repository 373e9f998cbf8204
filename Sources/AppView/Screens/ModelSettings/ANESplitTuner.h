#pragma once

#include <QWidget>

#include <memory>

class ModelSettingsScreenVM;
class QToolButton;
class QVBoxLayout;
class VORNClient;

// The trailing content of the "Tune ANE Split" row: the overrides that limit
// what a tuning run may try, the run's progress, and its result with the
// buttons that copy it into the working profile or run it again.
class ANESplitTuner : public QWidget {
    Q_OBJECT
public:
    ANESplitTuner(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client, QWidget* parent = nullptr);

    QToolButton* overridesMenu() const { return overrides; }

private:
    void rebuild();

    ModelSettingsScreenVM& vm;
    std::shared_ptr<VORNClient> client;
    QToolButton* overrides;
    QVBoxLayout* column;
    QWidget* state = nullptr;
};
