/*
 * Lays out and paints a metric popover. Only the two buttons are widgets; the rates, note and
 * graphs are painted by paintEvent over a spacer that keeps their room free above the buttons.
 * Store signals lead to refresh, which resizes the spacer when the note comes or goes and then
 * asks for a repaint. bodyHeight and paintEvent describe the same rows separately, so a change to
 * one needs the matching change in the other. The view holds the store by reference, so the store
 * must outlive it.
 */
#include "Menubar/MetricPopoverView.h"

#include "Menubar/MetricSparkline.h"
#include "Shared/CLocaleNumber.h"
#include "Shared/Localized.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kPadX = 12;
constexpr int kPadY = 10;
constexpr int kSpacing = 6;
constexpr int kSparkline = 22;

QFont headerFont() { return themeCapsFont(10, QFont::Bold, 1); }
QFont labelFont() { return themeFont(12, QFont::Medium); }
QFont valueFont() { return themeFont(12, QFont::Medium, true); }
QFont noteFont() { return themeFont(11); }
QFont captionFont() { return themeFont(9, QFont::Normal, true); }

// Rounded up to whole points, because the spacer takes integer sizes and the painted rows must add
// up to the same height.
int lineHeight(const QFont& font) { return int(std::ceil(QFontMetricsF(font).height())); }

} // namespace

MetricPopoverView::MetricPopoverView(MenubarMetricsStore::Kind kind, const MenubarMetricsStore& store,
                                     std::function<void()> openSettings, std::function<void()> openDashboard,
                                     QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_store(store)
{
    auto* settings = new VORNButton(localized("menubar.metric.settings", "Settings"),
                                    {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small},
                                    std::move(openSettings));
    m_dashboard = new VORNButton(localized("menubar.metric.dashboard", "Dashboard"),
                                 {VORNButtonStyle::Kind::primary, VORNButtonStyle::Size::small},
                                 std::move(openDashboard));
    // The buttons are created without a parent; adding this row to the widget's layout makes them
    // its children, and so gives them their owner.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    for (VORNButton* button : {settings, m_dashboard}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Equal stretch with the expanding policy shares the width evenly, whatever the length of
        // the translated labels.
        buttons->addWidget(button, 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadX, kPadY, kPadX, kPadY);
    layout->setSpacing(0);
    // An empty item of the height the painted rows need. The layout owns it; the member is kept so
    // that refresh can resize it.
    m_body = new QSpacerItem(panelWidth - 2 * kPadX, bodyHeight(), QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addItem(m_body);
    layout->addLayout(buttons);
    setFixedWidth(panelWidth);

    connect(&store, &MenubarMetricsStore::ratesChanged, this, &MetricPopoverView::refresh);
    connect(&store, &MenubarMetricsStore::historyChanged, this, &MetricPopoverView::refresh);
    connect(&store, &MenubarMetricsStore::serverIsRunningChanged, this, &MetricPopoverView::refresh);
    // Sets the Dashboard button's first state, which would otherwise wait for a store signal.
    refresh();
}

QString MetricPopoverView::popoverTps(std::optional<double> value)
{
    // A missing, infinite or NaN rate shows as a dash; llround has no defined result for the last
    // two.
    if (!value || !std::isfinite(*value))
        return QStringLiteral("\u2013");
    const double rate = std::max(0.0, *value);
    if (rate < 100)  // 99.96 reads 100.0 tk/s: the test comes before the rounding
        return cLocaleFixed(rate, 1) + QStringLiteral(" tk/s");
    // From 100 up the decimals go: 1234.6 reads 1235 tk/s.
    return QString::number(std::llround(rate)) + QStringLiteral(" tk/s");
}

std::optional<QString> MetricPopoverView::statusNote(MenubarMetricsStore::Kind kind, const MenubarMetricsStore& store)
{
    // Comes first because a stopped server outranks missing live rates: with both true, only the
    // server note shows.
    if (!store.serverIsRunning())
        return localized("menubar.metric.server_off", "Server is off");
    if (kind == MenubarMetricsStore::Kind::live && !store.rates(kind))
        return localized("menubar.metric.live_unavailable", "Set an API key to enable live activity");
    return std::nullopt;
}

int MetricPopoverView::bodyHeight() const
{
    // Header, two rates, [note], divider, header, two captioned graphs, divider.
    const int note = statusNote(m_kind, m_store) ? lineHeight(noteFont()) + kSpacing : 0;
    // Each rate row counts once, at the label font's height, since label and value share a line.
    // The 5 * 2 is the two dividers' own 2 + 3 points, and the note brings its spacing with it, so
    // its absence leaves no gap.
    return lineHeight(headerFont()) * 2 + lineHeight(labelFont()) * 2 + note + 5 * 2 +
           (lineHeight(captionFont()) + kSparkline) * 2 + kSpacing * 9;
}

QSize MetricPopoverView::sizeHint() const
{
    // Keeps the width at the panel's even if the buttons would ask for more or less; only the
    // height comes from the layout.
    return {panelWidth, QWidget::sizeHint().height()};
}

void MetricPopoverView::refresh()
{
    m_dashboard->setEnabled(m_store.serverIsRunning());
    if (m_body->sizeHint().height() != bodyHeight()) {
        // The note came or went: the popover follows the new height.
        m_body->changeSize(panelWidth - 2 * kPadX, bodyHeight(), QSizePolicy::Fixed, QSizePolicy::Fixed);
        // A spacer's changed size is not noticed by its layout until the layout is invalidated, so
        // adjustSize would otherwise work from the old height.
        layout()->invalidate();
        adjustSize();
        // When the view sits inside another window, that window has to shrink or grow as well; as
        // its own window it has just been adjusted.
        if (window() != this)
            window()->adjustSize();
    }
    // Needed even at an unchanged height, as the figures are painted and no child widget would
    // redraw them.
    update();
}

void MetricPopoverView::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const qreal w = panelWidth - 2 * kPadX;
    qreal y = kPadY;
    // Draws one line at the current y and returns its height without moving y, so a caller can put
    // two texts on one line or step down itself. A negative span means the full content width.
    const auto text = [&](const QString& value, const QFont& font, const QColor& color, Qt::Alignment align,
                          qreal left = kPadX, qreal span = -1) {
        painter.setFont(font);
        painter.setPen(color);
        const qreal h = lineHeight(font);
        painter.drawText(QRectF(left, y, span < 0 ? w : span, h), align | Qt::AlignVCenter, value);
        return h;
    };
    const auto header = [&](const QString& title) {
        y += text(title.toUpper(), headerFont(), theme.accent, Qt::AlignHCenter) + kSpacing;
    };
    const auto divider = [&] {
        y += 2;
        painter.fillRect(QRectF(kPadX, y, w, 1), theme.separator);
        // The 3 covers the line itself and 2 points under it. With y at 40 the line is drawn at 42
        // and the next row starts at 51.
        y += 3 + kSpacing;
    };
    const std::optional<MetricRates> rates = m_store.rates(m_kind);
    const auto rateRow = [&](const char* label, std::optional<double> value, const QColor& tint) {
        const qreal h = lineHeight(labelFont());
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(QRectF(kPadX, y + (h - 6) / 2, 6, 6));
        text(QLatin1String(label), labelFont(), theme.textSecondary, Qt::AlignLeft, kPadX + 12, w - 12);
        text(popoverTps(value), valueFont(), theme.text, Qt::AlignRight);
        // Advances once for the pair, after label and value were drawn at the same y.
        y += h + kSpacing;
    };
    const auto graph = [&](const char* caption, const QList<double>& values, const QColor& color) {
        y += text(QLatin1String(caption), captionFont(), theme.textTertiary, Qt::AlignLeft);
        MetricSparkline::paint(painter, QRectF(kPadX, y, w, kSparkline), values, color);
        // Moves on by the full graph height even when the series is too short to draw, so the rows
        // below stay put and bodyHeight need not look at the history.
        y += kSparkline + kSpacing;
    };

    header(MenubarMetricsStore::displayName(m_kind));
    rateRow("PP", rates ? rates->promptTps : std::nullopt, theme.blueDot);
    rateRow("TG", rates ? rates->generationTps : std::nullopt, theme.greenDot);
    // The same test bodyHeight uses, so the row is painted when room is reserved for it.
    if (const std::optional<QString> note = statusNote(m_kind, m_store))
        y += text(*note, noteFont(), theme.textTertiary, Qt::AlignLeft) + kSpacing;
    divider();
    header(localized("menubar.metric.activity", "Activity"));
    const MenubarMetricsStore::Series history = m_store.history(m_kind);
    graph("PP tk/s", history.promptTps, theme.blueDot);
    graph("TG tk/s", history.generationTps, theme.greenDot);
    divider();
}
