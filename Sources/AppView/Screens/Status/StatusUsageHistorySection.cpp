/*
 * Lays out the usage history block and keeps it in step with its view model. The constructor
 * builds the fixed parts once (header, picker row, notice line, an empty slot for the body) and
 * connects the view model's signals. A pick in a Popup goes to the view model, and the pickers and
 * the body are updated when the matching signal comes back. showContent replaces the body as a
 * whole from the current display state. Showing the widget starts the view model and hiding it
 * stops it.
 */
#include "AppView/Screens/Status/StatusUsageHistorySection.h"

#include "AppView/Screens/Common/TileGrid.h"
#include "AppView/Screens/Status/StatusUsageHeatmap.h"
#include "AppView/Screens/Status/StatusUsageTile.h"
#include "AppView/ViewModels/Status/StatusUsageHistoryVM.h"
#include "Shared/Localized.h"
#include "Shared/Preferences.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/Spinner.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Text lines and the heatmap line up with the section title; the tiles with
// the edges of the model list's group.
constexpr int textInset = 28;
constexpr int boxInset = 14;

QList<PopupOption> popupOptions(const QList<StatusUsageHistoryVM::Option>& options)
{
    QList<PopupOption> list;
    for (const auto& option : options)
        list.append({option.value, option.label});
    return list;
}

// Side margins come from a wrapper widget with its own layout. That layout makes content a child
// of the box; the box has no parent until the caller adds it to a layout, which then settles its
// ownership. showContent relies on this nesting when it hides the notice through parentWidget().
QWidget* inset(QWidget* content, int margin)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(margin, 0, margin, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    return box;
}

ThemeText* secondaryText(const QString& text, qreal points = 12)
{
    return new ThemeText(text, themeFont(points), themeColor(&VORNTheme::textSecondary));
}

// A picker's title: one line, never squeezed by the picker beside it.
ThemeText* pickerTitle(const QString& text)
{
    ThemeText* title = secondaryText(text);
    title->setLines(ThemeText::Lines::single);
    title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return title;
}

// Right end of a model's row: the token count over the requests and speed line. The result has no
// parent yet; makeData hands it to the Row.
QWidget* modelTrailing(const UsageTotalsDTO& entry)
{
    auto* stack = new QWidget;
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    const QFont mono = themeFont(11, QFont::Normal, true);
    auto* tokens = new ThemeText(StatusUsageHistoryVM::rowTokens(entry), mono, themeColor(&VORNTheme::text));
    auto* detail = new ThemeText(StatusUsageHistoryVM::requestsAndSpeed(entry), mono,
                                 themeColor(&VORNTheme::textSecondary));
    for (ThemeText* text : {tokens, detail}) {
        text->setLines(ThemeText::Lines::single);
        column->addWidget(text, 0, Qt::AlignRight);
    }
    return stack;
}

}

// Delegates with the default poll period, so layout and connections are written in one constructor
// only.
StatusUsageHistorySection::StatusUsageHistorySection(AppServices& services, QWidget* parent)
    : StatusUsageHistorySection(services, StatusUsageHistoryVM::defaultPollPeriod, parent)
{
}

StatusUsageHistorySection::StatusUsageHistorySection(AppServices& services, std::chrono::milliseconds pollPeriod,
                                                     QWidget* parent)
    : QWidget(parent)
    , vm(new StatusUsageHistoryVM(services, pollPeriod, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new SectionHeader(
        localized("status.usage.heading", "Usage History", "Section header of the usage history"),
        localized("status.usage.subtitle", "Local aggregates · server local time · 400-day retention",
                  "Subtitle of the usage history section")));

    auto* pickerRow = new QWidget;
    pickers = new QHBoxLayout(pickerRow);
    pickers->setContentsMargins(textInset, 0, textInset, 0);
    pickers->setSpacing(8);
    pickers->addWidget(pickerTitle(localized("status.usage.range", "Time range", "Usage history range picker")),
                       0, Qt::AlignVCenter);
    range = new Popup(vm->period(), QStringLiteral("status.usage.range"),
                      popupOptions(StatusUsageHistoryVM::rangeOptions()),
                      [this](const QVariant& value) { vm->setPeriod(value.toString()); });
    pickers->addWidget(range);
    pickers->addSpacing(12);
    pickers->addWidget(pickerTitle(localized("status.usage.model", "Model", "Usage history model picker")),
                       0, Qt::AlignVCenter);
    // Must run between the Model title and the stretch: model is still null on this first call, so
    // the new picker is appended at the current end of the row. After addStretch it would land at
    // the far right.
    rebuildModelPicker();
    pickers->addStretch(1);
    column->addWidget(pickerRow);

    noticeText = secondaryText(QString());
    column->addWidget(inset(noticeText, textInset));

    bodySlot = new QVBoxLayout;
    bodySlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(bodySlot);

    connect(vm, &StatusUsageHistoryVM::periodChanged, this, [this] { range->setSelection(vm->period()); });
    // The lambda reads the model member when the signal arrives, so it reaches the current picker
    // even after rebuildModelPicker has replaced it.
    connect(vm, &StatusUsageHistoryVM::modelChanged, this, [this] { model->setSelection(vm->model()); });
    connect(vm, &StatusUsageHistoryVM::modelsChanged, this, &StatusUsageHistorySection::rebuildModelPicker);
    connect(vm, &StatusUsageHistoryVM::contentChanged, this, &StatusUsageHistorySection::showContent);
    // Counts follow the user's compact or exact choice at once.
    connect(&Preferences::shared(), &Preferences::changed, this, [this](const QString& key) {
        if (key == QLatin1String("VORNNumberScale"))
            showContent();
    });
    // The signals report later changes, so the first body is made here from the state the view
    // model starts in.
    showContent();
}

// Pairs with the stop in hideEvent, so the view model runs while the section is shown and pauses
// when another screen takes its place.
void StatusUsageHistorySection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    vm->start();
}

void StatusUsageHistorySection::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    vm->stop();
}

// Passes the view model's current model as the selection, so the choice carries over from the old
// picker to the new one.
void StatusUsageHistorySection::rebuildModelPicker()
{
    // The options change with each reply of All Models; the picker is made anew.
    auto* picker = new Popup(vm->model(), QStringLiteral("status.usage.model"), popupOptions(vm->modelOptions()),
                             [this](const QVariant& value) { vm->setModel(value.toString()); }, 260);
    // The first call appends; later calls take over the old picker's place, left of the stretch.
    // The old one goes through deleteLater, since a rebuild may have been set off from its own
    // callback, which would then still be running.
    if (model) {
        pickers->replaceWidget(model, picker);
        model->deleteLater();
    } else {
        pickers->addWidget(picker);
    }
    model = picker;
}

// Notice and body are set independently: an error line can stand above any kind of body, or above
// none.
void StatusUsageHistorySection::showContent()
{
    const std::optional<QString>& error = vm->error();
    noticeText->setText(error.value_or(QString()));
    // Hides the wrapper, not just the text: a visible wrapper would still count as an item and
    // cost the column's spacing of 12.
    noticeText->parentWidget()->setVisible(error.has_value());

    QWidget* next = nullptr;
    switch (vm->display()) {
    case StatusUsageHistoryVM::Display::off:
        next = makeOffRow();
        break;
    case StatusUsageHistoryVM::Display::data:
        next = makeData();
        break;
    case StatusUsageHistoryVM::Display::loading:
        next = makeLoading();
        break;
    // Leaves next null, so the slot stays empty and body() returns null.
    case StatusUsageHistoryVM::Display::unavailable:
        break;
    }
    // deleteLater keeps the old body alive until control is back in the event loop, which matters
    // when a click inside it led here. Hiding it at once keeps it from taking room in the slot
    // next to its successor until then.
    if (current) {
        current->hide();
        current->deleteLater();
    }
    current = next;
    if (current)
        bodySlot->addWidget(current);
}

QWidget* StatusUsageHistorySection::makeOffRow()
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(textInset, 0, textInset, 0);
    line->setSpacing(12);
    line->addWidget(secondaryText(localized("status.usage.disabled",
                                            "Usage history is off. Turn it on in Server settings.",
                                            "Shown when the server records no usage history")),
                  0, Qt::AlignVCenter);
    // The callback captures this; once showContent has placed the row, the button is a descendant
    // of the section and is gone with it at the latest.
    line->addWidget(new VORNButton(localized("status.usage.open_settings", "Open Server Settings",
                                             "Button that opens the Server screen at its usage history switch"),
                                   {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small},
                                   [this] { vm->openServerSettings(); }));
    line->addStretch(1);
    return row;
}

// Requires vm->data() to hold a value: it is dereferenced without a check, and showContent calls
// this for Display::data alone.
QWidget* StatusUsageHistorySection::makeData()
{
    const UsageHistoryDTO& data = *vm->data();
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    QList<QWidget*> tiles;
    // Each tile gets its number twice: countText for its face, groupedCount for the tooltip and
    // the accessible name.
    for (const StatusUsageHistoryVM::Tile& tile : StatusUsageHistoryVM::tiles(data.totals))
        tiles << new StatusUsageTile(tile.label, StatusUsageHistoryVM::countText(tile.value),
                                     StatusUsageHistoryVM::groupedCount(tile.value));
    column->addWidget(inset(new TileGrid({130, std::nullopt, 10, std::nullopt}, tiles), boxInset));

    // Without requests the tiles and the heatmap are still built; the note is added between them.
    if (data.totals.requests == 0)
        column->addWidget(inset(secondaryText(localized("status.usage.empty",
                                                        "No recorded usage in this range. History begins after upgrading.",
                                                        "Shown when the chosen range holds no usage")),
                                textInset));

    auto* list = new ListGroup;
    for (const UsageTotalsDTO& entry : data.models)
        list->addRow(new Row(entry.modelId.value_or(QString()), StatusUsageHistoryVM::detail(entry), std::nullopt,
                             false, modelTrailing(entry)));
    list->setVisible(!data.models.isEmpty());
    column->addWidget(list);

    column->addWidget(inset(new StatusUsageHeatmap(data.heatmap, vm->peak()), textInset));
    return box;
}

// Equal stretches on both sides hold the spinner in the middle at any width.
QWidget* StatusUsageHistorySection::makeLoading()
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(textInset, 4, textInset, 4);
    line->addStretch(1);
    line->addWidget(new Spinner(16));
    line->addStretch(1);
    return row;
}
