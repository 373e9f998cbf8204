#include "AppView/Screens/Benchmarks/AccuracyBenchQueue.h"

#include "AppView/Screens/Common/LayoutSlot.h"
#include "AppView/ViewModels/Benchmarks/AccuracyBenchText.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/Spinner.h"
#include "Theme/Components/StatusPill.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

AccuracyBenchQueue::AccuracyBenchQueue(std::function<void()> onCancel, std::function<void(qint64)> onRemove,
                                       QWidget* parent)
    : QWidget(parent), onCancel(std::move(onCancel)), onRemove(std::move(onRemove))
{
    column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    hide();
}

void AccuracyBenchQueue::setStatus(const std::optional<AccuracyQueueStatus>& status, bool serverDown)
{
    if (pointerInside && isVisible()) {
        held = Shown {status, serverDown};
        return;
    }
    draw({status, serverDown});
}

void AccuracyBenchQueue::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    pointerInside = true;
}

void AccuracyBenchQueue::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    release();
}

void AccuracyBenchQueue::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    release();
}

void AccuracyBenchQueue::release()
{
    pointerInside = false;
    if (held) {
        const Shown latest = *held;
        held.reset();
        draw(latest);
    }
}

void AccuracyBenchQueue::draw(const Shown& shown)
{
    const std::optional<AccuracyQueueStatus>& status = shown.status;
    LayoutSlot::clear(column);
    const bool running = status && status->isActivelyEvaluating();
    const QList<AccuracyQueueItem> queue = status ? status->queue : QList<AccuracyQueueItem>();
    setVisible(running || !queue.isEmpty());
    if (isHidden())
        return;
    column->addWidget(new SectionHeader(
        localized("bench.accuracy.section.queue", "Queue", "Section header for the Accuracy Bench queue/in-progress block"),
        AccuracyBenchText::queueSubtitle(running, queue.size())));
    auto* group = new ListGroup;
    if (running)
        group->addRow(new FreeRow(queue.isEmpty(), 10, runningRow(*status, shown.serverDown)));
    for (qint64 i = 0; i < queue.size(); ++i)
        group->addRow(new FreeRow(i == queue.size() - 1, 10, queuedRow(i, queue[i])));
    column->addWidget(group);
}

QWidget* AccuracyBenchQueue::runningRow(const AccuracyQueueStatus& status, bool serverDown) const
{
    auto* row = new QWidget;
    auto* stack = new QVBoxLayout(row);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    if (serverDown)
        line->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 12,
                                       themeColor(&VORNTheme::amberDot)));
    else
        line->addWidget(new Spinner(12));
    auto* title = new ThemeText(AccuracyBenchText::runningTitle(status.currentModel.value_or(QString())),
                                themeFont(12, QFont::Normal, true), themeColor(&VORNTheme::text));
    title->setLines(ThemeText::Lines::single);
    title->setElideMode(Qt::ElideMiddle);
    line->addWidget(title, 0);
    line->addWidget(new StatusPill(
        serverDown ? StatusPill::Status::custom(vornTheme().redDot,
                                                localized("bench.accuracy.status.server_not_running",
                                                          "Server not running",
                                                          "Status pill on the Accuracy Bench running row while the "
                                                          "server does not answer"),
                                                true)
                   : StatusPill::Status::custom(vornTheme().blueDot,
                                                localized("bench.accuracy.status.running", "Running",
                                                          "Status pill label on the Accuracy Bench running row"),
                                                true)));
    line->addStretch(1);
    line->addSpacing(6);
    auto* cancel = new VORNButton(localized("common.cancel", "Cancel", "Generic Cancel button label"),
                                  {VORNButtonStyle::Kind::destructive, VORNButtonStyle::Size::small}, onCancel);
    cancel->setSymbol(QStringLiteral("stop.fill"));
    line->addWidget(cancel);
    stack->addLayout(line);
    if (const auto progress = AccuracyBenchText::progressLine(status.lastProgress)) {
        auto* text = new ThemeText(*progress, themeFont(11), themeColor(&VORNTheme::textSecondary));
        text->setLines(ThemeText::Lines::wrap, 2);
        stack->addWidget(text);
    }
    return row;
}

QWidget* AccuracyBenchQueue::queuedRow(qint64 index, const AccuracyQueueItem& item) const
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(new SymbolView(QStringLiteral("list.bullet.rectangle"), 12, themeColor(&VORNTheme::textTertiary)),
                    0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* model = new ThemeText(item.modelId, themeFont(12, QFont::Normal, true), themeColor(&VORNTheme::text));
    model->setLines(ThemeText::Lines::single);
    model->setElideMode(Qt::ElideMiddle);
    auto* benchmarks = new ThemeText(AccuracyBenchText::benchmarkNames(item.benchmarks), themeFont(11),
                                     themeColor(&VORNTheme::textSecondary));
    benchmarks->setLines(ThemeText::Lines::wrap, 2);
    texts->addWidget(model);
    texts->addWidget(benchmarks);
    line->addLayout(texts, 1);
    line->addSpacing(6);
    auto* remove = new VORNButton(QString(), {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small},
                                  [onRemove = onRemove, index] { onRemove(index); });
    remove->setSymbol(QStringLiteral("xmark"));
    const QString help = localized("bench.accuracy.queue.remove.help", "Remove from queue",
                                   "Tooltip on the X button next to a queued Accuracy Bench entry");
    remove->setToolTip(help);
    remove->setAccessibleName(help);
    line->addWidget(remove, 0, Qt::AlignVCenter);
    return row;
}
