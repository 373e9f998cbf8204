/*
 * Lays out the benchmark page as one column and keeps it in step with the view model. Run and
 * Cancel go to the view model, whose signals call the show methods, and these read its current
 * state again instead of receiving it as arguments. Fixed parts are built once, while the progress
 * card, the tables and the upload section are replaced inside slots that hold their place in the
 * column. The constructor builds all widgets before its first calls to the show methods, because
 * those write to the widgets without checking them.
 */
#include "AppView/Screens/Benchmarks/ThroughputBenchScreen.h"

#include "AppView/AppServices.h"
#include "AppView/Screens/Benchmarks/ThroughputBenchConfiguration.h"
#include "AppView/Screens/Benchmarks/ThroughputBenchTables.h"
#include "AppView/Screens/Benchmarks/ThroughputBenchUpload.h"
#include "AppView/Screens/Common/BenchDisclosure.h"
#include "AppView/Screens/Common/LayoutSlot.h"
#include "AppView/ViewModels/Benchmarks/ThroughputBenchScreenVM.h"
#include "AppView/ViewModels/Benchmarks/ThroughputBenchText.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/MessageBanner.h"
#include "Theme/Components/ScreenHeader.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"
#include "Widgets/ThinScrollBars.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTextDocument>

#include <cmath>
#include <QTextEdit>
#include <QVBoxLayout>

ThroughputBenchScreen::ThroughputBenchScreen(AppServices& services, ThroughputBenchScreenVM& vm, QWidget* parent)
    : QWidget(parent), services(services), vm(vm)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ScreenHeader(
        localized("bench.throughput.header.eyebrow", "Throughput Benchmark", "Eyebrow of the Throughput Bench screen"),
        localized("bench.throughput.header.title", "Measure inference speed", "Title of the Throughput Bench screen"),
        localized("bench.throughput.header.subtitle",
                  "Single-request TTFT/TPOT + continuous-batching TPS, swept across context lengths and batch sizes. "
                  "Results stay in memory until the screen unloads.",
                  "Subtitle of the Throughput Bench screen")));

    deviceLine = new QWidget;
    auto* device = new QHBoxLayout(deviceLine);
    device->setContentsMargins(14, 2, 14, 8);
    device->setSpacing(6);
    device->addWidget(new SymbolView(QStringLiteral("cpu"), 10.5, themeColor(&VORNTheme::textTertiary)));
    deviceText = new ThemeText(QString(), themeFont(11), themeColor(&VORNTheme::textSecondary));
    deviceText->setLines(ThemeText::Lines::single);
    device->addWidget(deviceText, 1);
    column->addWidget(deviceLine);

    // Both callbacks ask the services for the client at the moment of the click, so no client is
    // held from construction. The constructor's parameters hide the members of the same name, and
    // the lambdas capture only this, hence the explicit this->.
    config = new ThroughputBenchConfiguration(
        vm, [this] { this->vm.runBenchmark(this->services.client()); },
        [this] { this->vm.cancelBenchmark(this->services.client()); });
    column->addWidget(config);
    // A slot is added even while it has nothing to show, so that a card arriving later appears
    // between the form and the banner and not at the end of the column.
    progressSlot = LayoutSlot::addTo(column);
    messages = new MessageBanner(std::nullopt, std::nullopt);
    messages->setDismiss([this] { this->vm.dismissError(); });
    column->addWidget(messages);
    tablesSlot = LayoutSlot::addTo(column);
    exportBox = makeExport();
    column->addWidget(exportBox);
    uploadSlot = LayoutSlot::addTo(column);
    column->addStretch(1);

    // The braced list works because the three signals have the same pointer type; a signal with
    // other parameters would need its own connect.
    for (auto changed : {&ThroughputBenchScreenVM::formChanged, &ThroughputBenchScreenVM::modelsChanged,
                         &ThroughputBenchScreenVM::runChanged})
        connect(&vm, changed, config, &ThroughputBenchConfiguration::refresh);
    connect(&vm, &ThroughputBenchScreenVM::deviceChanged, this, &ThroughputBenchScreen::showDevice);
    connect(&vm, &ThroughputBenchScreenVM::runChanged, this, &ThroughputBenchScreen::showRun);
    // New results also redraw the progress card, since its text carries their count and changes
    // from warming up to running at the first one.
    connect(&vm, &ThroughputBenchScreenVM::resultsChanged, this, &ThroughputBenchScreen::showRun);
    connect(&vm, &ThroughputBenchScreenVM::resultsChanged, this, &ThroughputBenchScreen::showResults);
    connect(&vm, &ThroughputBenchScreenVM::uploadStateChanged, this, &ThroughputBenchScreen::showUpload);
    connect(&vm, &ThroughputBenchScreenVM::lastErrorChanged, this,
            [this] { messages->setMessages(this->vm.lastError(), std::nullopt); });
    // The export view's colours are written into a style sheet as text, so a theme change has to
    // go through showResults to write them again.
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, &ThroughputBenchScreen::showResults);
    // The view model outlives this screen and may already hold a device, results or an error, for
    // which no signal will come; each part is therefore filled once by hand.
    showDevice();
    showRun();
    showResults();
    showUpload();
    messages->setMessages(vm.lastError(), std::nullopt);
}

QWidget* ThroughputBenchScreen::makeExport()
{
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    auto* top = new QHBoxLayout;
    const QString title = localized("bench.throughput.text_export.title", "Text export", "Disclosure of the Throughput Bench text");
    // Whether the export is open is kept in the view model, where showResults reads it. The state
    // must be stored before that call, or the old one would be drawn.
    exportToggle = new BenchDisclosure(title, title, vm.exportOpen(), [this](bool open) {
        vm.setExportOpen(open);
        showResults();
    });
    // Copies the export text as the view model gives it, not the version with aligned columns that
    // the text view shows.
    copy = new VORNButton(localized("common.copy", "Copy", "Generic Copy button label"),
                          {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small},
                          [this] { QGuiApplication::clipboard()->setText(vm.exportText()); });
    top->addWidget(exportToggle);
    top->addStretch(1);
    top->addWidget(copy);
    stack->addLayout(top);
    exportText = new QTextEdit;
    exportText->setReadOnly(true);
    exportText->setFont(themeFont(11, QFont::Normal, true));
    exportText->setLineWrapMode(QTextEdit::NoWrap);
    exportText->setFrameShape(QFrame::NoFrame);
    // The whole text shows at once; only a line wider than the row scrolls sideways.
    exportText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    useThinScrollBars(exportText);
    stack->addWidget(exportText);
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 18);
    column->addWidget(new ListGroup({new FreeRow(true, 10, content)}));
    return box;
}

void ThroughputBenchScreen::showDevice()
{
    deviceLine->setVisible(vm.device().has_value());
    if (vm.device())
        deviceText->setText(ThroughputBenchText::deviceLabel(*vm.device()));
}

void ThroughputBenchScreen::showRun()
{
    // The count adds both kinds of result: 3 single and 2 batch results give 5.
    LayoutSlot::fill(progressSlot, ThroughputBenchTables::progressCard(vm.running(), vm.queuedAhead(),
                                                                      vm.singleResults().size()
                                                                          + vm.batchResults().size()));
}

void ThroughputBenchScreen::showResults()
{
    // The old tables go first, otherwise each new result would add another pair below them.
    LayoutSlot::clear(tablesSlot);
    if (!vm.singleResults().isEmpty())
        tablesSlot->addWidget(ThroughputBenchTables::singleResults(vm.singleResults()));
    if (!vm.batchResults().isEmpty())
        tablesSlot->addWidget(ThroughputBenchTables::batchResults(vm.batchResults(), vm.batchBaseline()));
    const bool any = !vm.singleResults().isEmpty() || !vm.batchResults().isEmpty();
    // The box depends on there being results, its contents on the toggle: a closed export still
    // shows the toggle, without the Copy button and the text.
    exportBox->setVisible(any);
    const bool open = vm.exportOpen();
    copy->setVisible(open);
    exportText->setVisible(open);
    if (open) {
        // HexArgb keeps the alpha of the theme colours, which a plain colour name would drop.
        const VORNTheme& theme = vornTheme();
        exportText->setStyleSheet(QStringLiteral("QTextEdit { background: %1; color: %2; border-radius: 6px; }")
                                      .arg(theme.codeBg.name(QColor::HexArgb), theme.text.name(QColor::HexArgb)));
        // The text must be in place before the height is fitted, because the fit measures the
        // document.
        exportText->setPlainText(ThroughputBenchText::alignedColumns(vm.exportText()));
        fitExportHeight();
    }
}

// Sets the height from the document so that no vertical scrolling is needed. A text 200.4 high
// rounds up to 201; with no frame and a horizontal bar of 8 the view becomes 209 high, and without
// the bar it stays at 201. Leaving the bar out would let it cover the last line.
void ThroughputBenchScreen::fitExportHeight()
{
    QTextDocument* document = exportText->document();
    const QSizeF text = document->size();
    const bool scrollsSideways = text.width() > exportText->viewport()->width();
    const int scrollBar = scrollsSideways ? exportText->horizontalScrollBar()->sizeHint().height() : 0;
    exportText->setFixedHeight(int(std::ceil(text.height())) + 2 * exportText->frameWidth() + scrollBar);
}

void ThroughputBenchScreen::showUpload()
{
    // The slot gets null while there is no upload state, and also when section returns null for an
    // idle one.
    LayoutSlot::fill(uploadSlot, vm.uploadState() ? ThroughputBenchUpload::section(*vm.uploadState()) : nullptr);
}

void ThroughputBenchScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the screen appears, so start is called again on every return
    // to it and not just once.
    vm.start(&services.client());
}
