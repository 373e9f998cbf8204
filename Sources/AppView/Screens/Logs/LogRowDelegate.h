#pragma once

#include "AppView/Utils/LogRecords/LogLevel.h"

#include <QStyledItemDelegate>

struct VORNTheme;

// The colour of a level's badge; a record without level is tertiary text.
QColor logLevelTint(const std::optional<LogLevel>& level, const VORNTheme& theme);
// `text` as drawn in the log pane, over its code background and the `layers`
// laid on it (a selected row, a badge's tint; bottom first): moved towards the
// window text as far as it needs to read at 4.5:1.
QColor logPaneInk(const QColor& text, const QList<QColor>& layers, const VORNTheme& theme);

class LogRowModel;
struct LogRow;

// Paints one log row, 28 points high, in the columns of the table's header:
// the clock part of the stamp, the level badge, the module, the message's
// first line with its ×repeats and ≡lines badges and, where the width allows,
// the figures of a memory-guard message.
class LogRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 28;
    static constexpr int padding = 12;
    static constexpr int spacing = 8;
    static constexpr int timeWidth = 92;
    static constexpr int levelWidth = 72;
    static constexpr int moduleWidth = 150;
    static constexpr int chipLineHeight = 18;

    enum class ChipPlace { none, beside, below };

    // Where a row `width` wide shows the memory-guard figures of `row`.
    static ChipPlace chipPlace(const LogRow& row, int width);
    static int rowHeightFor(const LogRow& row, int width);

    explicit LogRowDelegate(const LogRowModel& model, QObject* parent = nullptr);

    // "12:00:01.250" for a full stamp "2026-12-19 12:00:01,250"; "-" otherwise.
    static QString clockText(QStringView time);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    const LogRowModel& model;
};
