/*
 * Puts the quantization form, its estimate, the job queue and the uploads on one screen around a
 * single view model. The sections write user input to the view model, whose signals come back to
 * the show methods, and these redraw the parts concerned. A form change also passes through a
 * comparison of the estimate's inputs, so that a new estimate is requested only when one of them
 * differs. The view model is started when the screen is shown and stopped when it is hidden.
 */
#include "AppView/Screens/Quantization/QuantizationScreen.h"

#include "AppView/AppServices.h"
#include "AppView/Screens/Quantization/QuantizationAboutCard.h"
#include "AppView/Screens/Quantization/QuantizationAdvancedSection.h"
#include "AppView/Screens/Quantization/QuantizationEnhancedSection.h"
#include "AppView/Screens/Quantization/QuantizationEstimateStrip.h"
#include "AppView/Screens/Quantization/QuantizationSourceSection.h"
#include "AppView/Screens/Quantization/UploadSheet.h"
#include "AppView/ViewModels/Quantization/QuantizationScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/HintLine.h"
#include "Theme/Components/MessageBanner.h"
#include "Theme/Components/ScreenHeader.h"

#include <QVBoxLayout>

namespace {

QString queueSubtitle(const QList<ZQTaskDTO>& tasks)
{
    return localized("quant.queue.subtitle", "Tasks: %1", "Subtitle of the quantization queue: its number of tasks")
        .arg(tasks.size());
}

// The two counts are separate tests, so an upload that is neither active nor completed appears in
// no number. One active, two completed and one other upload give "Active: 1 / completed: 2".
QString uploadsSubtitle(const QList<HFUploadTaskDTO>& tasks)
{
    qsizetype active = 0, completed = 0;
    for (const HFUploadTaskDTO& task : tasks) {
        active += task.isActive() ? 1 : 0;
        completed += task.statusValue() == HFUploadTaskDTO::Status::completed ? 1 : 0;
    }
    return localized("quant.uploads.subtitle", "Active: %1 / completed: %2",
                     "Subtitle of the upload list: running and completed uploads")
        .arg(active)
        .arg(completed);
}

}

// The screen keeps a reference to the services and asks for the client at each use, so the
// services must outlive it. The view model is its child and is created before build(), which needs
// it.
QuantizationScreen::QuantizationScreen(AppServices& services, QWidget* parent)
    : QWidget(parent)
    , services(services)
    , vm(new QuantizationScreenVM(this))
{
    build();
}

// Lets the caller supply the view model's timing and token store; everything else is built the
// same way.
QuantizationScreen::QuantizationScreen(AppServices& services, QuantizationScreenVM::Timing timing,
                                       QuantizationScreenVM::TokenStore tokens, QWidget* parent)
    : QWidget(parent)
    , services(services)
    , vm(new QuantizationScreenVM(timing, std::move(tokens), this))
{
    build();
}

void QuantizationScreen::build()
{
    // Takes the initial values as the baseline, so the first form signal asks for an estimate only
    // if an input has really moved away from them.
    watched = estimateInputs();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ScreenHeader(
        localized("quant.header.eyebrow", "Zq Quantization", "Eyebrow of the quantization screen"),
        localized("quant.header.title", "Quantize on device", "Title of the quantization screen"),
        localized("quant.header.subtitle",
                  "Pick a full-precision model, choose an Zq level, and Vorn builds a mixed-precision plan tuned to "
                  "that model's per-layer sensitivity. Output is standard mlx-lm safetensors — usable in any MLX "
                  "runtime.",
                  "Subtitle of the quantization screen")));
    source = new QuantizationSourceSection(*vm, [this] { vm->startQuantization(&this->services.client()); });
    column->addWidget(source);
    strip = new QuantizationEstimateStrip;
    column->addWidget(strip);
    enhanced = new QuantizationEnhancedSection(*vm);
    column->addWidget(enhanced);
    column->addSpacing(12);
    advanced = new QuantizationAdvancedSection(*vm);
    column->addWidget(advanced);
    column->addSpacing(12);
    messages = new MessageBanner(std::nullopt, std::nullopt);
    // Dismissing goes through the view model rather than hiding the banner here, so that the
    // stored message is cleared and not shown again by the next showBanners().
    messages->setDismiss([this] { vm->dismissError(); });
    column->addWidget(messages);
    hintBox = new QWidget;
    auto* hintLine = new QVBoxLayout(hintBox);
    hintLine->setContentsMargins(14, 6, 14, 0);
    hint = new HintLine(localized("quant.empty_models",
                                  "No full-precision models found on disk. Download one from the Downloads tab first.",
                                  "Hint when no model can be quantized"),
                        QStringLiteral("info.circle"));
    hintLine->addWidget(hint);
    column->addWidget(hintBox);
    queue = new QuantizationQueueSection(
        localized("quant.queue.title", "Queue", "Heading of the quantization jobs"), queueSubtitle,
        [actions = QuantizationQueueActions{[this](const QString& id) { vm->cancelTask(id, &this->services.client()); },
                                            [this](const QString& id) { vm->removeTask(id, &this->services.client()); },
                                            [this](const ZQTaskDTO& task) { vm->setUploadTarget(task); }}](
            const ZQTaskDTO& task) { return new QuantizationQueueRow(task, actions); });
    column->addWidget(queue);
    uploads = new QuantizationUploadsSection(
        localized("quant.uploads.title", "Uploads", "Heading of the hub uploads"), uploadsSubtitle,
        [actions = QuantizationUploadActions{
             [this](const QString& id) { vm->cancelUpload(id, &this->services.client()); },
             [this](const QString& id) { vm->removeUpload(id, &this->services.client()); }}](
            const HFUploadTaskDTO& task) { return new QuantizationUploadRow(task, actions); });
    column->addWidget(uploads);
    about = new QuantizationAboutCard;
    column->addWidget(about);
    column->addStretch(1);

    // Connected after all sections exist, because the slots use their pointers without a null
    // check.
    connect(vm, &QuantizationScreenVM::formChanged, this, &QuantizationScreen::formChanged);
    connect(vm, &QuantizationScreenVM::modelsChanged, this, &QuantizationScreen::showModels);
    connect(vm, &QuantizationScreenVM::estimateChanged, this, &QuantizationScreen::showEstimate);
    connect(vm, &QuantizationScreenVM::bannersChanged, this, &QuantizationScreen::showBanners);
    connect(vm, &QuantizationScreenVM::uploadChanged, this, &QuantizationScreen::showUploadSheet);
    connect(vm, &QuantizationScreenVM::tasksChanged, this, &QuantizationScreen::showTasks);
    connect(vm, &QuantizationScreenVM::uploadTasksChanged, this, &QuantizationScreen::showUploadTasks);
    // Brings the widgets to the current state without waiting for a signal. This call also reaches
    // the form and the estimate through showForm(). The two task lists are filled by their own
    // signals.
    showModels();
    showBanners();
}

// The order matters. The view model is a child object and is destroyed later, by the base class
// destructor, so it is still alive while the sheet goes. hideEvent() may have stopped it already,
// so stop() has to bear a second call. Deleting a null sheet does nothing.
QuantizationScreen::~QuantizationScreen()
{
    vm->stop();
    // The sheet works on this screen's view model.
    delete sheet.data();
}

// The values that a new estimate depends on. The Zqe, Zqh and imatrix options are not among them,
// so changing those redraws the form but schedules nothing. An option that should affect the
// estimate has to be added here.
QuantizationScreen::EstimateInputs QuantizationScreen::estimateInputs() const
{
    return {vm->selectedModelPath(), vm->zqLevel(), vm->preserveMtp(),
            vm->preserveNgram(),     vm->textOnly(), vm->dtype()};
}

// Only the inputs of the estimate ask for a new one; a new source model first
// drops the sensitivity model, which belongs to the old one.
void QuantizationScreen::formChanged()
{
    const EstimateInputs now = estimateInputs();
    if (now != watched) {
        const bool newSource = now.selectedModelPath != watched.selectedModelPath;
        // Stored before the setter below runs: if that setter emits formChanged, the nested call
        // finds no difference and schedules nothing itself. The test for a new source has to come
        // first, as it needs the old path.
        watched = now;
        if (newSource)
            vm->setSensitivityModelPath(QString());
        vm->scheduleEstimateRefresh(&services.client());
    }
    // Runs for every form change, also when the estimate's inputs are the same, since other
    // options affect what the sections show.
    showForm();
}

void QuantizationScreen::showForm()
{
    source->refresh();
    enhanced->refresh();
    advanced->refresh();
    showEstimate();
}

void QuantizationScreen::showEstimate()
{
    // Without a selected model there is nothing to estimate, so the strip is hidden instead of
    // showing "Calculating…" for good.
    strip->setVisible(!vm->selectedModelPath().isEmpty());
    const std::optional<ZQEstimateResponse>& estimate = vm->estimate();
    // A missing estimate becomes empty strings, which the strip turns into its fallbacks. The bits
    // per weight are rounded to one decimal: 4.26 is shown as 4.3.
    strip->setTexts(vm->memoryText(), estimate ? QString::asprintf("%.1f", estimate->effectiveBpw) : QString(),
                    estimate ? estimate->outputSizeFormatted : QString());
}

void QuantizationScreen::showBanners()
{
    messages->setMessages(vm->lastError(), vm->lastSuccess());
    source->refresh();
}

void QuantizationScreen::showModels()
{
    // An empty list alone is not enough, because it is also empty before the first load; the hint
    // would then claim that no models exist while they are still being looked up.
    hintBox->setVisible(vm->modelsLoaded() && vm->models().isEmpty());
    showForm();
}

void QuantizationScreen::showTasks() { queue->setTasks(vm->tasks()); }

void QuantizationScreen::showUploadTasks() { uploads->setTasks(vm->uploadTasks()); }

// Null while no sheet is open.
UploadSheet* QuantizationScreen::uploadSheet() const { return sheet.data(); }

// The sheet is shown while the view model holds an upload target; however it
// closes, the target goes.
void QuantizationScreen::showUploadSheet()
{
    const std::optional<ZQTaskDTO>& target = vm->uploadTarget();
    // A cleared target closes an open sheet; with no sheet there is nothing to do.
    if (!target) {
        if (sheet)
            sheet->accept();
        return;
    }
    // A further signal while a sheet is up leaves it as it is, so a second sheet is never stacked
    // on the first.
    if (sheet)
        return;
    sheet = UploadSheet::present(this, *target, *vm, services.client());
    // QDialog emits finished for accept and reject alike, so one connection covers every such way
    // of closing. Without it the old target would stay set after the sheet is gone. The view model
    // is the context object, so the connection ends with it.
    connect(sheet, &QDialog::finished, vm, [vm = vm] { vm->setUploadTarget(std::nullopt); });
}

// Qt can also send show and hide events when the window is restored or minimised, so start() and
// stop() may alternate many times in the life of one screen.
void QuantizationScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    vm->start(&services.client());
}

void QuantizationScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    vm->stop();
}
