#pragma once

#include "AppView/ViewModels/ModelSettings/SettingsApplyOutcome.h"

#include <QDialog>
#include <QUrl>

#include <memory>
#include <optional>

class ModelSettingsScreenVM;
class QPlainTextEdit;
class QVBoxLayout;
class VORNButton;
class VORNClient;

// The sheet of the whole-model apply flows: the recipe input, the optimal
// candidates (fetching, failed, none found) and the result of an apply. Its
// content follows the view model's outcome; it keeps only the recipe text.
// While a flow runs it cannot be dismissed and its closing buttons are off.
class SettingsApplySheet : public QDialog {
    Q_OBJECT
public:
    SettingsApplySheet(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client, QWidget* parent = nullptr);

    // The community benchmark site, kept in one place for its address and its texts.
    static QString siteHost();
    static QUrl benchmarksURL();

    // What the sheet shows now.
    enum class Content { recipeInput, candidates, result };
    Content content() const { return shown; }
    QPlainTextEdit* recipeEditor() const { return editor; }
    const QString& recipeText() const { return recipe; }
    // The buttons of the current content by their text (the first one with it).
    VORNButton* button(const QString& text) const;
    QList<VORNButton*> buttons() const;
    // Every text shown, in order, for tests and the accessible description.
    QStringList texts() const;

    // A dismissal (Escape, the window's close) clears the outcome unless a flow runs.
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void buildRecipeInput(QVBoxLayout* column);
    struct Caret {
        int anchor;
        int position;
    };
    void keepCaret(Caret caret);
    void buildCandidates(QVBoxLayout* column, const std::optional<OptimalCandidatesDTO>& payload);
    void buildResult(QVBoxLayout* column, const SettingsApplyResultDTO& result, bool recipeWording);
    void addErrorLine(QVBoxLayout* column);
    QWidget* closeButton();
    QWidget* linkButton(const QUrl& url, const QString& title);

    ModelSettingsScreenVM& vm;
    std::shared_ptr<VORNClient> client;
    QVBoxLayout* frame;
    QWidget* body = nullptr;
    QPlainTextEdit* editor = nullptr;
    QString recipe;
    Content shown = Content::recipeInput;
    QList<VORNButton*> allButtons;
};
