#pragma once

#include "Net/DTO/ModelDTO.h"

#include <QWidget>

#include <optional>

class CopyIconButton;
class QVBoxLayout;
class ThemeText;

// The identity block above a model's settings: the icon of its kind, its
// title, a button that copies its ID, and a line with the ID (when the title
// does not carry it) and the model's size.
class ModelSettingsHeader : public QWidget {
    Q_OBJECT
public:
    explicit ModelSettingsHeader(const std::optional<ModelDTO>& model, QWidget* parent = nullptr);
    void setModel(const std::optional<ModelDTO>& model);

    QString titleText() const;
    // Empty while no model is loaded.
    QString secondaryText() const;
    CopyIconButton* copyButton() const { return copy; }

    static QString title(const std::optional<ModelDTO>& model);
    static QString secondaryLine(const ModelDTO& model);

private:
    void rebuild();

    std::optional<ModelDTO> model;
    QVBoxLayout* outer;
    QWidget* content = nullptr;
    ThemeText* titleView = nullptr;
    ThemeText* secondary = nullptr;
    CopyIconButton* copy = nullptr;
};
