#pragma once

#include "AppView/Screens/Logs/TextWidths.h"
#include "AppView/Utils/LogRecords/LogLevel.h"

#include <QFontMetricsF>
#include <QStyledItemDelegate>

#include <optional>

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
// the figures of a memory-guard message. The list lays out all its rows
// whenever rows come or go, so what a memory-guard row needs of the width is
// measured once, when the row comes into the model, and kept while it stays.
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

    explicit LogRowDelegate(const LogRowModel& model, QObject* parent = nullptr);

    // Where a row of the model `width` wide shows its memory-guard figures.
    ChipPlace chipPlace(int row, int width) const;
    // How many rows have had their chips laid out to be measured.
    qint64 measuredRows() const { return measured; }

    // "12:00:01.250" for a full stamp "2026-12-19 12:00:01,250"; "-" otherwise.
    static QString clockText(QStringView time);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    // The widths a memory-guard row needs: for its chips beside its message
    // (at its ideal width, and its badges), and for its chips alone under it.
    struct ChipNeeds {
        qreal beside = 0;
        qreal below = 0;
    };
    // Built once, and again when the theme changes: a font made for every row costs more than its text.
    struct Fonts {
        Fonts();
        QFont mono;
        QFont level;
        QFont message;
        QFont badge;  // also a chip's figure
        QFont chipName;
        QFontMetricsF monoMetrics;
        QFontMetricsF levelMetrics;
        QFontMetricsF messageMetrics;
        TextWidths badgeWidths;
        TextWidths chipNameWidths;
    };

    ChipNeeds measure(const LogRow& row) const;
    void forgetMeasures();

    const LogRowModel& model;
    Fonts fonts;
    // One entry per row of the model, in its order: the row's needs once measured.
    mutable QList<std::optional<ChipNeeds>> needs;
    mutable qint64 measured = 0;
};
