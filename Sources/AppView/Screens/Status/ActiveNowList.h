#pragma once

#include "Net/DTO/ActiveModelDTO.h"
#include "Theme/Components/StatusPill.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;
struct VORNTheme;

// The models the server holds now, one row each in the server's order with a
// state badge and the model's size, or one idle line while there are none.
class ActiveNowList : public QWidget {
    Q_OBJECT

public:
    explicit ActiveNowList(const QList<ActiveModelDTO>& models = {}, QWidget* parent = nullptr);

    void setModels(const QList<ActiveModelDTO>& models);
    const QList<ActiveModelDTO>& models() const { return current; }

    // Starting while it loads, else Generating, Waiting or Loaded.
    static StatusPill::Status modelStateBadge(const ActiveModelDTO& model, const VORNTheme& theme);

private:
    void rebuild();

    QList<ActiveModelDTO> current;
    QVBoxLayout* column;
    QWidget* group = nullptr;
};
