#pragma once

#include "Net/DTO/HFModelUpdateDTO.h"
#include "Net/DTO/ModelDTO.h"

#include <QWidget>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;

// What a library row hands back to the screen, by model id.
struct ModelsLibraryActions {
    std::function<void(const QString&)> load;
    std::function<void(const QString&)> unload;
    std::function<void(const QString&)> openSettings;
    std::function<void(const QString&)> requestRemove;
    std::function<void(const QString&, bool)> toggleFavorite;
    std::function<void(const QString&)> reviewUpdate;
};

// One model of the library: star, type tile, title with its summary line, and
// the pending update's pill, the copy / remove group (shown on hover, kept in the layout), the load
// toggle and a chevron. A click elsewhere on the row opens its settings.
class ModelsLibraryRow : public QWidget {
    Q_OBJECT

public:
    ModelsLibraryRow(const ModelDTO& model, bool isLoaded, const std::optional<QString>& deletingID,
                     const std::optional<HFModelUpdateDTO>& update, ModelsLibraryActions actions,
                     QWidget* parent = nullptr);

    static QString title(const ModelDTO& model);
    static std::optional<QString> alias(const ModelDTO& model);
    static std::optional<QString> idNotInTitle(const ModelDTO& model);
    static QString iconSymbol(const std::optional<QString>& modelType);
    static QString summary(const ModelDTO& model);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void showHoverGroup();

    ModelDTO model;
    std::optional<QString> deletingID;
    ModelsLibraryActions actions;
    QWidget* hoverGroup = nullptr;
    QGraphicsOpacityEffect* hoverOpacity = nullptr;
    bool hovered = false;
};
