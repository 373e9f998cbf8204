/*
 * Draws a column of cards for one snapshot, with the same code measuring and painting them. lay()
 * runs the card functions from the top down, each taking the y where it starts and returning the y
 * where it ends. Without a painter nothing is drawn but the heights still add up, which is how
 * sizeHint() gets its answer; paintEvent() repeats the walk with a painter. Each card has its own
 * CardWriter, whose row methods draw at the current y and then move it down, so a row has to
 * advance by the same amount in both passes.
 */
#include "Menubar/SystemStatsPanelStack.h"

#include "Menubar/MetricSparkline.h"
#include "Menubar/StatsBarGeometry.h"
#include "Menubar/StatsFormat.h"
#include "Menubar/SystemStatsSampler.h"
#include "Shared/Localized.h"
#include "Theme/SystemColors.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal kPadX = 14;
constexpr qreal kPadY = 8;
constexpr qreal kRowGap = 6;
// The width between the side paddings: 270 - 2 * 14 = 242.
constexpr qreal kRow = SystemStatsPanelStack::panelWidth - 2 * kPadX;
constexpr qreal kSparkline = 26;
// Passed with every sparkline; the usage histories hold fractions from 0 to 1.
const std::pair<double, double> kFractions {0, 1};

// The platform's adaptive accent colours, light and dark shades.
struct CardColors {
    QColor orange, blue, green, cyan, red, purple;

    static CardColors of(bool dark)
    {
        if (dark)
            return {QColor(0xFF, 0x9F, 0x0A), QColor(0x0A, 0x84, 0xFF), QColor(0x30, 0xD1, 0x58),
                    QColor(0x64, 0xD2, 0xFF), QColor(0xFF, 0x45, 0x3A), QColor(0xBF, 0x5A, 0xF2)};
        return {QColor(0xFF, 0x95, 0x00), QColor(0x00, 0x7A, 0xFF), QColor(0x34, 0xC7, 0x59),
                QColor(0x32, 0xAD, 0xE6), QColor(0xFF, 0x3B, 0x30), QColor(0xAF, 0x52, 0xDE)};
    }
};

// Measured from the font alone, so a pass without a painter gets the same height as one that
// draws. Rounding up keeps text rows at whole heights.
qreal lineHeight(const QFont& font) { return std::ceil(QFontMetricsF(font).height()); }

// One card's rows, top to bottom; paints only when it has a painter.
class CardWriter {
public:
    // `top` is the outer edge of the card; the first row starts kPadY below it. The theme is
    // fetched for each writer, so every layout pass uses the one in force at that moment.
    CardWriter(QPainter* painter, qreal top)
        : m_painter(painter)
        , m_y(top + kPadY)
        , m_theme(vornTheme())
        , m_colors(CardColors::of(m_theme.isDark))
    {
    }

    const CardColors& colors() const { return m_colors; }
    const VORNTheme& theme() const { return m_theme; }
    // The last advance() left a row gap that no row follows; it is taken back and the lower
    // padding added. A single row 15 high from top 0 moves m_y from 8 to 29, and the card ends at
    // 29 - 6 + 8 = 31, which is 8 + 15 + 8.
    qreal bottom() const { return m_y - kRowGap + kPadY; }

    void header(const QString& title)
    {
        const QFont font = themeCapsFont(10, QFont::Bold, 1);
        text(QRectF(kPadX, m_y, kRow, lineHeight(font)), title.toUpper(), font, m_theme.accent, Qt::AlignHCenter);
        advance(lineHeight(font));
    }

    // One text line, a gap of 3, then a bar 5 high. The faint track spans the full row and has to
    // be drawn before the coloured fill that lies on it.
    void usageBar(const QString& label, const QString& value, double fraction, const QColor& color)
    {
        const qreal h = lineHeight(themeFont(12, QFont::Medium));
        pair(label, themeFont(12, QFont::Medium), m_theme.text, value, themeFont(12, QFont::Normal, true), m_theme.text, h);
        const QRectF bar(kPadX, m_y + h + 3, kRow, 5);
        if (m_painter) {
            QColor track = m_theme.textTertiary;
            track.setAlphaF(0.18f);
            capsule(bar, track);
            capsule(QRectF(bar.left(), bar.top(), StatsBarGeometry::usageFill(kRow, fraction), bar.height()), color);
        }
        advance(h + 3 + 5);
    }

    void caption(const QString& caption, const QString& window)
    {
        const QFont font = themeFont(9.5);
        // Without a window text the separating dot is left out too.
        const QString line = window.isEmpty() ? caption : caption + QStringLiteral(" \u00b7 ") + window;
        text(QRectF(kPadX, m_y, kRow, lineHeight(font)), line, font, m_theme.textTertiary, Qt::AlignLeft);
        advance(lineHeight(font));
    }

    // The lines share one box, so a later one is painted over an earlier one.
    void sparklines(const QList<std::pair<QList<double>, QColor>>& lines)
    {
        if (m_painter)
            for (const auto& [values, color] : lines)
                MetricSparkline::paint(*m_painter, QRectF(kPadX, m_y, kRow, kSparkline), values, color, kFractions);
        advance(kSparkline);
    }

    void divider()
    {
        if (m_painter)
            m_painter->fillRect(QRectF(kPadX, m_y, kRow, 1), m_theme.separator);
        advance(1);
    }

    void valueRow(const QString& label, const QString& value)
    {
        const QFont font = themeFont(12);
        pair(label, font, m_theme.textSecondary, value, themeFont(12, QFont::Normal, true), m_theme.text,
             lineHeight(font));
        advance(lineHeight(font));
    }

    void summary(const QString& left, const QString& right)
    {
        const QFont font = themeFont(12, QFont::DemiBold, true);
        pair(left, font, m_theme.text, right, themeFont(12, QFont::Normal, true), m_theme.textSecondary,
             lineHeight(font));
        advance(lineHeight(font));
    }

    // Parts of a whole side by side in one rounded bar; what they leave uncovered shows the track.
    void segmentedBar(quint64 total, const QList<std::pair<quint64, QColor>>& parts)
    {
        const QRectF bar(kPadX, m_y, kRow, 9);
        if (m_painter) {
            // The clip gives the square segments the bar's rounded ends. It has to be undone by
            // restore(), or the rows drawn afterwards would be cut to this bar.
            m_painter->save();
            QPainterPath clip;
            clip.addRoundedRect(bar, 4, 4);
            m_painter->setClipPath(clip);
            QColor track = m_theme.textTertiary;
            track.setAlphaF(0.18f);
            m_painter->fillRect(bar, track);
            QList<quint64> bytes;
            QList<QColor> colors;
            // Parts of 0.1% or less are dropped, as they would be under a quarter of a unit wide
            // (242 * 0.001 = 0.242). The colours are filtered together with the byte counts so
            // that index i means the same part in both lists. The total is tested first to avoid
            // dividing by zero.
            for (const auto& [count, color] : parts)
                if (total > 0 && double(count) / double(total) > 0.001) {
                    bytes << count;
                    colors << color;
                }
            const auto drawn = StatsBarGeometry::segments(kRow, total, bytes);
            for (qsizetype i = 0; i < drawn.size(); ++i)
                m_painter->fillRect(QRectF(bar.left() + drawn[i].first, bar.top(), drawn[i].second, bar.height()),
                                    colors[i]);
            m_painter->restore();
        }
        advance(9);
    }

    void legend(const QColor& swatch, const QString& label, quint64 bytes)
    {
        const QFont font = themeFont(11.5);
        const qreal h = lineHeight(font);
        if (m_painter) {
            QPainterPath path;
            // The swatch is 8 square and centred on the text line; the label's indent of 14 leaves
            // 6 between them.
            path.addRoundedRect(QRectF(kPadX, m_y + (h - 8) / 2, 8, 8), 2, 2);
            m_painter->fillPath(path, swatch);
        }
        pair(label, font, m_theme.textSecondary, StatsFormat::gigabytes(bytes), themeFont(11.5, QFont::Normal, true),
             m_theme.text, h, 14);
        advance(h);
    }

private:
    // Adds the row gap after every row, the last one included, which bottom() relies on.
    void advance(qreal height) { m_y += height + kRowGap; }

    void text(const QRectF& box, const QString& value, const QFont& font, const QColor& color, Qt::Alignment align)
    {
        // Makes the text rows harmless in the measuring pass; callers need no check of their own.
        if (!m_painter)
            return;
        m_painter->setFont(font);
        m_painter->setPen(color);
        m_painter->drawText(box, align | Qt::AlignVCenter, value);
    }

    // Both texts are laid out in the same line, one from each edge. The indent moves only the left
    // one, so the values stay aligned across rows.
    void pair(const QString& left, const QFont& leftFont, const QColor& leftColor, const QString& right,
              const QFont& rightFont, const QColor& rightColor, qreal height, qreal indent = 0)
    {
        text(QRectF(kPadX + indent, m_y, kRow - indent, height), left, leftFont, leftColor, Qt::AlignLeft);
        text(QRectF(kPadX, m_y, kRow, height), right, rightFont, rightColor, Qt::AlignRight);
    }

    // A radius of half the height makes the ends round. Unlike text(), this does not test the
    // painter, so callers must.
    void capsule(const QRectF& box, const QColor& color)
    {
        QPainterPath path;
        path.addRoundedRect(box, box.height() / 2, box.height() / 2);
        m_painter->fillPath(path, color);
    }

    // Null while measuring. Not owned.
    QPainter* m_painter;
    // Top edge of the next row to be written.
    qreal m_y;
    // Must stay declared before m_colors, which is initialised from its isDark.
    VORNTheme m_theme;
    CardColors m_colors;
};

// A figure not known draws as an empty bar, while its text is formatted from the optional itself
// and can still tell unknown from zero.
double orZero(std::optional<double> value)
{
    return value.value_or(0);
}

qreal cpuCard(QPainter* painter, qreal top, const SystemStatsSnapshot& s, double interval)
{
    CardWriter card(painter, top);
    const CardColors& c = card.colors();
    card.header(QStringLiteral("CPU"));
    if (s.hybridCores) {
        card.usageBar(localized("menubar.system.e_cores", "E-cores"), StatsFormat::percent(s.eCoreUsage),
                      orZero(s.eCoreUsage), c.orange);
        card.usageBar(localized("menubar.system.p_cores", "P-cores"), StatsFormat::percent(s.pCoreUsage),
                      orZero(s.pCoreUsage), c.blue);
        // Either history would give the same length here, since the sampler appends to both
        // together.
        card.caption(localized("menubar.system.cpu_caption", "E (amber) / P (blue) usage"),
                     StatsFormat::window(s.eHistory.size(), interval));
        // Performance cores first, so the efficiency line lies on top where the two cross.
        card.sparklines({{s.pHistory, c.blue}, {s.eHistory, c.orange}});
    } else {
        // No efficiency cores: one figure, not a reading of cores that do not exist.
        card.usageBar(localized("menubar.system.cpu_usage", "Usage"), StatsFormat::percent(s.cpuTotalUsage),
                      orZero(s.cpuTotalUsage), c.blue);
        card.caption(localized("menubar.system.cpu_caption_single", "CPU usage"),
                     StatsFormat::window(s.pHistory.size(), interval));
        // With no efficiency cores the sampler counts every core as a performance core, so
        // pHistory is the history of the whole CPU.
        card.sparklines({{s.pHistory, c.blue}});
    }
    card.divider();
    card.valueRow(localized("menubar.system.thermal", "Thermal"), StatsFormat::thermalLabel(s.thermalState));
    card.valueRow(localized("menubar.system.load_avg", "Load avg"),
                  SystemStatsSampler::formatLoadAverages(s.loadAverages));
    card.valueRow(localized("menubar.system.uptime", "Uptime"), SystemStatsSampler::formatUptime(s.uptimeSeconds));
    return card.bottom();
}

qreal gpuCard(QPainter* painter, qreal top, const SystemStatsSnapshot& s, double interval)
{
    CardWriter card(painter, top);
    const CardColors& c = card.colors();
    card.header(QStringLiteral("GPU"));
    card.usageBar(QStringLiteral("GPU"), StatsFormat::percent(s.gpuUsage), orZero(s.gpuUsage), c.green);
    // The text shows the bytes in use, the bar their fraction as worked out by the snapshot.
    card.usageBar(localized("menubar.system.gpu_memory", "GPU memory"), StatsFormat::gpuMemory(s.gpuMemoryInUseBytes),
                  s.gpuMemoryFraction(), c.cyan);
    card.caption(localized("menubar.system.gpu_caption", "GPU (green) / GPU mem (cyan)"),
                 StatsFormat::window(s.gpuHistory.size(), interval));
    card.sparklines({{s.gpuHistory, c.green}});
    return card.bottom();
}

// Free memory gets a legend row but no segment: it is the part of the bar left uncovered. Segments
// and legend share colours, so the two lists have to change together.
qreal memoryCard(QPainter* painter, qreal top, const SystemStatsSnapshot& s)
{
    CardWriter card(painter, top);
    const CardColors& c = card.colors();
    const SystemStatsSnapshot::Memory& m = s.memory;
    card.header(localized("menubar.system.memory_title", "Memory"));
    card.summary(StatsFormat::memorySummary(m), StatsFormat::memoryPercent(m));
    card.segmentedBar(m.totalBytes, {{m.wiredBytes, c.blue}, {m.activeBytes, c.red}, {m.compressedBytes, c.purple}});
    QColor free = card.theme().textTertiary;
    free.setAlphaF(0.4f);
    card.legend(c.blue, localized("menubar.system.wired", "Wired"), m.wiredBytes);
    card.legend(c.red, localized("menubar.system.active", "Active"), m.activeBytes);
    card.legend(c.purple, localized("menubar.system.compressed", "Compressed"), m.compressedBytes);
    card.legend(free, localized("menubar.system.free", "Free"), m.freeBytes);
    return card.bottom();
}

} // namespace

SystemStatsPanelStack::SystemStatsPanelStack(QList<SystemStatKind> kinds, SystemStatsSnapshot snapshot,
                                             double refreshInterval, QWidget* parent)
    : QWidget(parent)
    , m_kinds(std::move(kinds))
    , m_snapshot(std::move(snapshot))
    , m_refreshInterval(refreshInterval)
{
    // The height depends on the kinds and the snapshot, so both have to be in place before it is
    // measured.
    setFixedSize(sizeHint());
}

void SystemStatsPanelStack::setSnapshot(const SystemStatsSnapshot& snapshot, double refreshInterval)
{
    m_snapshot = snapshot;
    m_refreshInterval = refreshInterval;
    // Only schedules a repaint; the new values are drawn when paintEvent() next runs.
    update();
}

QSize SystemStatsPanelStack::sizeHint() const
{
    // Rounded up so that a fractional height does not cut the last card.
    return {panelWidth, int(std::ceil(lay(nullptr)))};
}

void SystemStatsPanelStack::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    lay(&painter);
}

// Each card's bottom becomes the next one's top. With no kinds the height is 0.
qreal SystemStatsPanelStack::lay(QPainter* painter) const
{
    qreal y = 0;
    for (qsizetype i = 0; i < m_kinds.size(); ++i) {
        if (i > 0) {
            // The rule between two cards: 242 points, level with the cards' content.
            if (painter)
                painter->fillRect(QRectF(kPadX, y + 4, kRow, 1), vornTheme().rowSep);
            // Room for the rule: 4 above it, 1 for the line and 4 below. Added without a painter
            // too, or the measured height would fall short.
            y += 9;
        }
        switch (m_kinds[i]) {
        case SystemStatKind::cpu: y = cpuCard(painter, y, m_snapshot, m_refreshInterval); break;
        case SystemStatKind::gpu: y = gpuCard(painter, y, m_snapshot, m_refreshInterval); break;
        case SystemStatKind::memory: y = memoryCard(painter, y, m_snapshot); break;
        }
    }
    return y;
}
