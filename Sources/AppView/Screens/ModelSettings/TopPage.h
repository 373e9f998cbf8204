#pragma once

#include "AppView/ModelSettingsPage.h"

#include <QList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

class BasicSection;
class GenerationSection;
class ModelSettingsScreenVM;
class NavRow;
class QVBoxLayout;
class VORNClient;

// The body of a model's settings when no sub-page is open: the navigation
// rows to the sub-pages, each with a one-line summary of what is set there.
// The engine pages exist only for language-like models that are not
// diffusion models; an external engine serving the model dims their rows.
class TopPage : public QWidget {
    Q_OBJECT
public:
    TopPage(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client,
            std::function<void(ModelSettingsPage)> open, QWidget* parent = nullptr);

    // Whether the acceleration, memory-saving and experimental rows are offered.
    static bool showsEnginePages(const ModelSettingsScreenVM& vm);
    // The rows shown, in order, with their pages.
    const QList<std::pair<ModelSettingsPage, NavRow*>>& rows() const { return pageRows; }
    NavRow* row(ModelSettingsPage page) const;
    BasicSection* basicSection() const { return basic; }
    GenerationSection* generationSection() const { return generation; }

private:
    void rebuild();
    void refreshValues();
    NavRow* pageRow(ModelSettingsPage page, bool isLast);

    ModelSettingsScreenVM& vm;
    std::shared_ptr<VORNClient> client;
    std::function<void(ModelSettingsPage)> open;
    QVBoxLayout* column;
    QWidget* body = nullptr;
    BasicSection* basic = nullptr;
    GenerationSection* generation = nullptr;
    bool builtWithEnginePages = false;
    QList<std::pair<ModelSettingsPage, NavRow*>> pageRows;
    QTimer refreshTimer;
};
