#pragma once

#include "AppView/Utils/LogRecords/LogLevel.h"

#include <QStyledItemDelegate>

struct VORNTheme;

// The colour of a level's badge; a record without level is tertiary text.
QColor logLevelTint(const std::optional<LogLevel>& level, const VORNTheme& theme);

class LogRowModel;

// Paints one log row, 28 points high: time, level badge, module, the message's
// first line and, for folded repeats, the count of occurrences.
class LogRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 28;

    explicit LogRowDelegate(const LogRowModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const LogRowModel& model;
};
