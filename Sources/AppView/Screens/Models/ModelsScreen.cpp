/*
 * Draws the loaded models and the library from the view model, and sends clicks back to it
 * together with the current client. Most change signals lead to rebuild(), which discards both
 * sections and makes them again, so the rows hold no state that must survive. The error footer,
 * the delete question and the update sheet each follow their own signal and are untouched by a
 * rebuild. Showing the widget starts the view model and hiding or destroying it stops it.
 */
#include "AppView/Screens/Models/ModelsScreen.h"

#include "AppView/AppServices.h"
#include "AppView/Screens/Common/LayoutSlot.h"
#include "AppView/Screens/Common/ModelCardSheet.h"
#include "AppView/Screens/Common/ModelsLibraryRow.h"
#include "AppView/Screens/Common/SettingsSection.h"
#include "AppView/ViewModels/Models/ModelsScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/BareToolButton.h"
#include "Theme/Components/DestructiveConfirmation.h"
#include "Theme/Components/FooterBar.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/Spinner.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/Components/StatusPill.h"
#include "Theme/FormatBytes.h"
#include "Theme/PlainToolTip.h"
#include "Theme/SymbolIcon.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <numeric>

namespace {

// The sum takes the type of the start value, so it must be qint64: two models of 5,000,000,000 and
// 3,000,000,000 bytes give 8,000,000,000, which a plain int zero could not hold.
qint64 totalSize(const QList<ModelDTO>& models)
{
    return std::accumulate(models.begin(), models.end(), qint64(0),
                           [](qint64 sum, const ModelDTO& model) { return sum + model.estimatedSize; });
}

// Loading is tested first, so a model with both flags set shows as starting. The colours are read
// from the theme when the badge is made, which is one reason a theme change rebuilds the sections.
StatusPill::Status badgeFor(const ModelDTO& model)
{
    const VORNTheme& theme = vornTheme();
    if (model.isLoading)
        return StatusPill::Status::starting();
    if (model.loaded)
        return StatusPill::Status::custom(theme.greenDot,
                                          localized("models.active.badge.loaded", "Loaded", "Badge of a loaded model"),
                                          true);
    return StatusPill::Status::custom(theme.textTertiary,
                                      localized("models.active.badge.idle", "Idle", "Badge of an idle model"), true);
}

// A centred line or two of tertiary text in an empty list.
QWidget* emptyRow(const QStringList& lines, int space)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, space, 0, space);
    column->setSpacing(6);
    // The first line is set at 12 points and those after it at 11, so the first reads as the
    // heading and the rest as the hint.
    for (int i = 0; i < lines.size(); ++i) {
        auto* text = new ThemeText(lines[i], themeFont(i == 0 ? 12 : 11), themeColor(&VORNTheme::textTertiary));
        text->setLines(ThemeText::Lines::single);
        column->addWidget(text, 0, Qt::AlignHCenter);
    }
    return new FreeRow(true, 10, content);
}

QString loadingText()
{
    return localized("models.loading", "Loading models…", "The server's model list has not come yet");
}

}

// The sections and the footer get layouts of their own, with the stretch between them. rebuild()
// can therefore empty the first without touching the footer, and the footer stays at the bottom
// when the lists are short.
ModelsScreen::ModelsScreen(AppServices& services, ModelsScreenVM& vm, QWidget* parent)
    : QWidget(parent)
    , services(services)
    , vm(vm)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    sections = new QVBoxLayout;
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(0);
    column->addLayout(sections);
    column->addStretch(1);
    footerSlot = new QVBoxLayout;
    footerSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(footerSlot);

    connect(&vm, &ModelsScreenVM::allModelsChanged, this, &ModelsScreen::rebuild);
    connect(&vm, &ModelsScreenVM::deletingIDChanged, this, &ModelsScreen::rebuild);
    connect(&vm, &ModelsScreenVM::lastErrorChanged, this, &ModelsScreen::showError);
    connect(&vm, &ModelsScreenVM::pendingRemoveIDChanged, this, &ModelsScreen::confirmRemove);
    connect(&vm, &ModelsScreenVM::updatesChanged, this, &ModelsScreen::rebuild);
    connect(&vm, &ModelsScreenVM::isCheckingUpdatesChanged, this, &ModelsScreen::rebuild);
    connect(&vm, &ModelsScreenVM::updateStatusChanged, this, &ModelsScreen::rebuild);
    connect(&vm, &ModelsScreenVM::updateTargetChanged, this, &ModelsScreen::presentUpdateSheet);
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, &ModelsScreen::rebuild);
    rebuild();
    // The view model lives longer than the screen and may already hold an error, for which no new
    // signal would come.
    showError();
}

ModelsScreen::~ModelsScreen()
{
    // The view model outlives this widget, so it is stopped here too and does not depend on a hide
    // event having come first.
    vm.stop();
}

// Both sections are made from the same view model state in one pass, so the loaded marks in the
// library agree with the list above it. Widget pointers into the old sections must not be kept
// across this call.
void ModelsScreen::rebuild()
{
    LayoutSlot::clear(sections);
    sections->addWidget(makeActiveSection());
    sections->addSpacing(8);
    sections->addWidget(makeLibrarySection());
}

QWidget* ModelsScreen::makeActiveSection()
{
    const QList<ModelDTO> active = vm.activeModels();
    // Before the server's first list nothing is known: no counts, no "No models".
    const bool listed = vm.hasListed();
    // Without a first list the subtitle is left out altogether. After it, an empty list does show
    // a count, 0 loaded, along with the empty row.
    auto* header = new SectionHeader(
        localized("models.active.title", "Active Models", "Heading of the loaded models"),
        listed ? std::optional(localized("models.active.subtitle", "%1 loaded · %2", "Count and memory of the loaded models")
                                   .arg(active.size())
                                   .arg(formatBytes(totalSize(active))))
               : std::nullopt);
    auto* group = new ListGroup;
    if (active.isEmpty())
        group->addRow(emptyRow({listed ? localized("models.active.empty", "No models loaded", "Empty list of loaded models")
                                       : loadingText()},
                               14));
    for (int i = 0; i < active.size(); ++i)
        group->addRow(makeActiveRow(i, int(active.size())));
    return SettingsSection::make(header, group);
}

// The index must be valid for the current activeModels(), which is read again here.
// makeActiveSection() keeps to this by calling it in the same pass that took the count. The count
// serves only to find the last row: with 3 models that is index 2.
QWidget* ModelsScreen::makeActiveRow(int index, int count)
{
    const ModelDTO model = vm.activeModels().at(index);
    const VORNTheme& theme = vornTheme();
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    // An unset pinned flag counts as not pinned.
    if (model.pinned.value_or(false)) {
        auto* pin = new QLabel;
        pin->setPixmap(SymbolIcon::pixmap(QStringLiteral("pin.fill"), 11, theme.textSecondary, devicePixelRatioF()));
        line->addWidget(pin);
    }
    auto* name = new ThemeText(ModelsLibraryRow::title(model), themeFont(13, QFont::Medium), themeColor(&VORNTheme::text));
    name->setLines(ThemeText::Lines::single);
    name->setElideMode(Qt::ElideMiddle);
    // The name alone has a stretch factor, so it takes the spare width; a long one is cut in the
    // middle, which keeps its start and end readable.
    line->addWidget(name, 1);
    if (const auto alias = ModelsLibraryRow::alias(model)) {
        auto* aliasText = new ThemeText(*alias, themeFont(11), themeColor(&VORNTheme::text));
        aliasText->setLines(ThemeText::Lines::single);
        aliasText->setToolTip(plainToolTip(*alias));
        line->addWidget(aliasText);
    }
    line->addSpacing(8);
    line->addWidget(new StatusPill(badgeFor(model)));
    // The ready-made size text is preferred; the byte count is formatted here only when that text
    // is absent.
    auto* size = new ThemeText(model.estimatedSizeFormatted.value_or(formatBytes(model.estimatedSize)),
                               themeFont(11, QFont::Normal, true), themeColor(&VORNTheme::textSecondary));
    size->setLines(ThemeText::Lines::single);
    line->addWidget(size);
    auto* unload = new BareToolButton;
    unload->setIcon(SymbolIcon::pixmap(QStringLiteral("eject"), 12, theme.text, 2));
    unload->setToolTip(localized("models.active.unload.help", "Unload model", "Tooltip of the eject button"));
    // The id is copied into the handler because the model is local to this function. The client is
    // asked for at the click, not when the row is made.
    connect(unload, &QToolButton::clicked, this, [this, id = model.id] { vm.unload(id, services.client()); });
    line->addWidget(unload);
    return new FreeRow(index == count - 1, 10, content);
}

QWidget* ModelsScreen::makeLibrarySection()
{
    const QList<ModelDTO>& models = vm.allModels();
    // The ids are gathered once, so each library row finds out whether it is loaded by a hash
    // lookup instead of a walk through the active list.
    QSet<QString> active;
    for (const ModelDTO& model : vm.activeModels())
        active.insert(model.id);

    const bool listed = vm.hasListed();
    auto* header = new SectionHeader(
        localized("models.library.title", "Model Library", "Heading of every model on disk"),
        listed ? std::optional(localized("models.library.subtitle", "Models: %1 · %2 on disk", "Count and size of the library")
                                   .arg(models.size())
                                   .arg(formatBytes(totalSize(models))))
               : std::nullopt,
        makeCheckUpdatesButton());
    auto* group = new ListGroup;
    if (!listed) {
        group->addRow(emptyRow({loadingText()}, 16));
    } else if (models.isEmpty()) {
        group->addRow(emptyRow(
            {localized("models.library.empty.title", "No models discovered", "Empty library, first line"),
             localized("models.library.empty.sub", "Use the Downloads screen to fetch a model from Hugging Face.",
                       "Empty library, second line")},
            16));
    }
    // One set of actions serves all rows, each passing its own id. Removal only records a pending
    // id: the question is asked by confirmRemove() when the view model signals the change, and
    // nothing is deleted before the answer.
    const ModelsLibraryActions actions{
        [this](const QString& id) { vm.load(id, services.client()); },
        [this](const QString& id) { vm.unload(id, services.client()); },
        [this](const QString& id) { services.setModelDetailID(id); },
        [this](const QString& id) { vm.setPendingRemoveID(id); },
        [this](const QString& id, bool favorite) { vm.setFavorite(id, favorite, services.client()); },
        [this](const QString& id) { vm.reviewUpdate(id); },
    };
    for (int i = 0; i < models.size(); ++i) {
        const ModelDTO& model = models[i];
        auto* row = new ModelsLibraryRow(model, active.contains(model.id), vm.deletingID(), vm.update(model.id), actions);
        group->addRow(new FreeRow(i == models.size() - 1, 8, row));
    }
    QWidget* section = SettingsSection::make(header, group);
    if (const std::optional<QString>& status = vm.updateStatus()) {
        // The result of the last check (or a failed update start), above the rows.
        auto* line = new ThemeText(*status, themeFont(11), themeColor(&VORNTheme::textSecondary));
        line->setObjectName(QStringLiteral("updateStatus"));
        auto* inset = new QWidget;
        auto* box = new QVBoxLayout(inset);
        box->setContentsMargins(28, 0, 28, 4);
        box->addWidget(line);
        // Index 1 puts the line directly after the first item of the section's layout and pushes
        // the rest down. The cast is unchecked, so the section must have a QVBoxLayout with at
        // least one item; a change in SettingsSection::make has to keep that.
        static_cast<QVBoxLayout*>(section->layout())->insertWidget(1, inset);
    }
    return section;
}

QWidget* ModelsScreen::makeCheckUpdatesButton()
{
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(5);
    auto* button = new VORNButton(localized("models.updates.check", "Check for updates", "Header button"),
                                  {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small}, [this] {
                                      // Runs against the long-lived view model, even if the screen goes.
                                      vm.checkForUpdates(services.client());
                                  });
    button->setObjectName(QStringLiteral("checkForUpdates"));
    // While a check runs, the spinner stands in for the button's symbol. The end of the check
    // rebuilds the section, which brings the symbol back.
    if (vm.isCheckingUpdates())
        line->addWidget(new Spinner(10));
    else
        button->setSymbol(QStringLiteral("arrow.triangle.2.circlepath"));
    // An empty library leaves nothing to check, so the button stays disabled then as well.
    button->setEnabled(!vm.isCheckingUpdates() && !vm.allModels().isEmpty());
    line->addWidget(button);
    return box;
}

// The model card of the update under review; closing it ends the review.
void ModelsScreen::presentUpdateSheet()
{
    const std::optional<ModelCardTarget> target = vm.updateTarget();
    // A sheet that is already open stays, and a new target does not replace it. updateSheet is a
    // QPointer, so it becomes null when the sheet is destroyed and the next target can be shown.
    if (!target || updateSheet)
        return;
    // The sheet's closing callback goes through this guarded pointer, so it does nothing if the
    // screen has been destroyed by then.
    QPointer<ModelsScreen> self = this;
    updateSheet = ModelCardSheet::present(
        this, *target, services.client(),
        [this](const QString& repo, const std::optional<QList<QString>>& files) { startUpdate(repo, files); },
        [self] {
            if (self)
                self->vm.setUpdateTarget(std::nullopt);
        });
}

// Repo and files are taken by value because a coroutine keeps its own copies across the
// suspension, while references could dangle once the caller returns.
QCoro::Task<> ModelsScreen::startUpdate(QString repo, std::optional<QList<QString>> files)
{
    // The screen may be destroyed during the await, so the code after it uses only these locals
    // and no members. The section changes only if the start succeeded and the screen still exists;
    // otherwise the user stays where they are.
    QPointer<ModelsScreen> self = this;
    AppServices* app = &services;
    auto starting = vm.startUpdate(repo, files, services.client());
    const bool started = co_await starting;
    // The download is followed on the Downloads screen.
    if (started && self)
        app->setRequestedSection(AppSection::downloads);
}

void ModelsScreen::showError()
{
    if (footer) {
        footerSlot->removeWidget(footer);
        // Dismissing the error can lead back here while the bar's own click handler is still
        // running, so the bar is taken out of the layout now and freed later.
        footer->deleteLater();
        footer = nullptr;
    }
    // An empty error text is treated like no error, so no blank bar appears.
    if (vm.lastError() && !vm.lastError()->isEmpty()) {
        auto* bar = new FooterBar(std::nullopt, vm.lastError(), {});
        bar->setDismiss([this] { vm.dismissError(); });
        footer = bar;
        footerSlot->addWidget(footer);
    }
}

void ModelsScreen::confirmRemove()
{
    const std::optional<QString> id = vm.pendingRemoveID();
    // Clearing the pending id after a refusal can bring the same signal back here, and this check
    // ends it without a second question.
    if (!id)
        return;
    bool sharedCache = false;
    // The cache flag only selects the wording. An id that is no longer in the list leaves it
    // false, and the general message is used.
    for (const ModelDTO& model : vm.allModels()) {
        if (model.id == *id) {
            sharedCache = model.sourceType == QLatin1String("hf_cache");
            break;
        }
    }
    const QString title = localized("models.delete.confirm_title", "Delete this model from disk?",
                                    "Title of the delete confirmation");
    const QString message = sharedCache
        ? localized("models.delete.confirm_message_hf_cache",
                    "This model is in the shared Hugging Face cache. Other apps that use the cache will need to "
                    "download it again.",
                    "Message for a model in the shared cache")
        : localized("models.delete.confirm_message",
                    "The model files will be permanently removed from disk and unloaded if currently running.",
                    "Message of the delete confirmation");
    const DestructiveConfirmation question {
        title, message,
        localized("models.delete.confirm_button", "Delete %1", "Destructive button; the model id").arg(*id), {}};
    // The id is copied into the callback, so the answer applies to the model named in the question
    // even if the pending id changes in the meantime. A refusal clears the pending id, so the same
    // model can be requested again.
    question.open(this, [this, id = *id](bool confirmed) {
        if (confirmed)
            vm.remove(id, services.client());
        else
            vm.setPendingRemoveID(std::nullopt);
    });
}

void ModelsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each show starts the view model with the client of that moment, and hideEvent() is the
    // counterpart, so work for the list is not kept up for a hidden screen.
    vm.start(&services.client());
}

void ModelsScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    vm.stop();
}
