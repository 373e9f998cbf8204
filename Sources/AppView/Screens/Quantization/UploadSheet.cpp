/*
 * A window-modal dialog that collects what an upload needs: a token, a namespace, a repository
 * name and the README options. The view model holds the token, the validation result and the
 * namespace, while the sheet itself keeps the repository name, the privacy switch and the README
 * choices. On each uploadChanged signal showUpload() redraws from the view model and ends, through
 * showReadme(), in showSubmit(), which decides whether Upload can be pressed. Validation and
 * upload run as coroutines that may outlast the sheet, so they check that it still exists before
 * they touch it.
 */
#include "AppView/Screens/Quantization/UploadSheet.h"

#include "AppView/Screens/Quantization/QuantizationPickerSlot.h"
#include "AppView/ViewModels/Quantization/QuantizationScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/MessageBanner.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/Spinner.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"
#include "Widgets/ThinScrollBars.h"
#include "Widgets/WindowPlacement.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Used both for the dialog's fixed width and for measuring in fitToContent(); the two must agree,
// or wrapped text would be measured at the wrong height.
constexpr int sheetWidth = 560;
// Kept free above and below the sheet within the window it covers.
constexpr int windowMargin = 20;
// Header, one row and the footer stay visible in the smallest window.
constexpr int minimumSheetHeight = 240;

// Packs the widgets into one box, since a Row takes a single control. The layout hands them to the
// box, which owns them from then on.
QWidget* line(const QList<QWidget*>& widgets, int spacing)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    return box;
}

QWidget* section(SectionHeader* header, const QList<QWidget*>& rows)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(new ListGroup(rows));
    return box;
}

// A running check wins over an earlier success: busy and validated together give "Validating…".
QString validateLabel(bool busy, bool validated)
{
    if (busy)
        return localized("quant.upload_modal.token.validating", "Validating…", "Validate button while the token is checked");
    return validated ? localized("quant.upload_modal.token.revalidate", "Re-validate", "Validate button after a validation")
                     : localized("quant.upload_modal.token.validate", "Validate", "Checks the token with the hub");
}

TextInput* monoField(const QString& text, const QString& placeholder, bool secure, const QString& field,
                     std::function<void(const QString&)> onChange, int width = 220)
{
    // The field name is the key by which the view model says which input was refused, so it has to
    // be the same one that uploadRefusedField() reports.
    TextInput::Options options;
    options.field = field;
    options.placeholder = placeholder;
    options.isSecure = secure;
    options.mono = true;
    options.width = width;
    return new TextInput(text, options, std::move(onChange));
}

}

// Returns at once, as open() does not wait for the dialog to finish. The sheet deletes itself when
// closed, so a caller that keeps the pointer should hold it in a QPointer. Without `over` the
// sheet has no parent and is not limited by a window's height.
UploadSheet* UploadSheet::present(QWidget* over, const ZQTaskDTO& task, QuantizationScreenVM& vm, VORNClient& client)
{
    auto* sheet = new UploadSheet(task, vm, client, over ? over->window() : nullptr);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

// In this constructor `vm` is the reference passed in, which hides the member of the same name.
// The make... methods use the member, and those called from here may do so without a test because
// it was set from a live object.
UploadSheet::UploadSheet(const ZQTaskDTO& task, QuantizationScreenVM& vm, VORNClient& client, QWidget* parent)
    : QDialog(parent)
    , task(task)
    , vm(&vm)
    , client(client)
{
    WindowPlacement::follow(this);
    setWindowModality(Qt::WindowModal);
    // Set before makeHeader(), which takes its heading from windowTitle().
    setWindowTitle(localized("quant.upload_modal.title", "Upload to Hugging Face", "Title of the upload sheet"));
    setFixedWidth(sheetWidth);
    setAutoFillBackground(true);
    showBackground();
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, &UploadSheet::showBackground);

    body = new QWidget;
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addWidget(makeHeader());
    content->addWidget(makeCredentials());
    content->addWidget(makeRepository());
    content->addWidget(makeReadme());
    content->addStretch(1);
    scroller = new QScrollArea;
    scroller->setWidget(body);
    useVerticalScrolling(scroller);
    scroller->setFocusPolicy(Qt::NoFocus);  // Tab goes through its fields, never stops on the area itself
    body->installEventFilter(this);
    // The sheet follows the height of the window it covers; eventFilter() sees that window's
    // resizes through this.
    if (parent)
        parent->window()->installEventFilter(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(scroller, 1);
    // Outside the scrolled rows, next to the buttons that caused it: always in view.
    error = new MessageBanner(std::nullopt, std::nullopt);
    // A message that appears or changes alters the height the box needs, so its layout requests
    // are watched like those of the rows.
    error->installEventFilter(this);
    column->addWidget(error);
    footer = makeFooter();
    column->addWidget(footer);

    connect(&vm, &QuantizationScreenVM::uploadChanged, this, &UploadSheet::showUpload);
    // Fills in the texts, visibility and button states that the make... methods left open. It
    // reaches the footer's button through showSubmit(), so the footer must exist by now; the
    // height is measured afterwards, with the real contents.
    showUpload();
    fitToContent();
}

// As tall as its rows need, and no taller than the window it covers: what does
// not fit there scrolls inside, above the fixed footer.
void UploadSheet::fitToContent()
{
    const int contentWidth = sheetWidth;
    // Wrapped text has a height that depends on its width, which sizeHint() alone does not tell;
    // parts without such text use their size hint.
    const auto heightOf = [contentWidth](const QWidget* part) {
        return part->hasHeightForWidth() ? part->heightForWidth(contentWidth) : part->sizeHint().height();
    };
    const int needed = heightOf(body) + heightOf(error) + footer->sizeHint().height();
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    // With no window to cover there is no limit, and the sheet gets the height it needs.
    const int room = over ? over->height() - 2 * windowMargin : needed;
    // The minimum is applied last and so wins over the room. In a window 700 high the room is 660:
    // a need of 500 gives 500 and a need of 720 gives 660. In a window 250 high the room is 210,
    // and the sheet takes 240.
    setFixedHeight(std::max(minimumSheetHeight, std::min(needed, room)));
}

bool UploadSheet::eventFilter(QObject* watched, QEvent* event)
{
    const bool contentChanged = (watched == body || watched == error) && event->type() == QEvent::LayoutRequest;
    // Filters are installed on the body, the error box and the covered window only, so whatever is
    // neither of the first two is the window.
    const bool windowResized = watched != body && watched != error && event->type() == QEvent::Resize;
    if (contentChanged || windowResized)
        fitToContent();
    // The event is only observed; the watched object still has to receive it.
    return QDialog::eventFilter(watched, event);
}

void UploadSheet::showBackground()
{
    // Starts from the current palette, so that only the window colour changes. It runs again on a
    // theme change, because the palette holds a fixed colour value.
    QPalette background = palette();
    background.setColor(QPalette::Window, vornTheme().windowBg);
    setPalette(background);
}

QWidget* UploadSheet::makeHeader()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 16, 14, 8);
    column->setSpacing(4);
    column->addWidget(new ThemeText(windowTitle(), themeFont(15, QFont::DemiBold), themeColor(&VORNTheme::text)));
    auto* name = new ThemeText(task.outputName, themeFont(11.5, QFont::Normal, true),
                               themeColor(&VORNTheme::textSecondary));
    name->setLines(ThemeText::Lines::single);
    name->setElideMode(Qt::ElideMiddle);
    column->addWidget(name);
    return box;
}

QWidget* UploadSheet::makeCredentials()
{
    // The blank subtitle is a placeholder that showUpload() replaces before the constructor is
    // done.
    credentials = new SectionHeader(
        localized("quant.upload_modal.credentials.title", "Credentials", "Heading of the upload sheet's token rows"),
        QStringLiteral(" "));
    // Narrower than the other fields, so the row's two-line explanation fits beside it and its button.
    token = monoField(
        vm->uploadToken(), QStringLiteral("hf_…"), true, QuantizationScreenVM::uploadTokenField(),
        [this](const QString& text) {
            // The view model can be gone while the sheet is still open, so the callbacks test the
            // pointer each time.
            if (vm)
                vm->setUploadToken(text);
        },
        190);
    validating = new Spinner(12);
    validate = new VORNButton(QString(), {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small},
                              [this] { validateToken(); });
    // Validate → Validating… → Re-validate and the spinner never narrow the token field.
    validate->reserveRoomFor({validateLabel(false, false), validateLabel(true, false), validateLabel(false, true)});
    QSizePolicy spinnerKept = validating->sizePolicy();
    spinnerKept.setRetainSizeWhenHidden(true);
    validating->setSizePolicy(spinnerKept);
    tokenLine = new Row(localized("quant.upload_modal.token.label", "HF token", "Row of the hub access token"),
                        vm->uploadTokenNote(), std::nullopt, false, line({token, validating, validate}, 6));
    // A note that the keyring did not keep the token takes the room of the usual one: nothing below moves.
    tokenLine->sublabelText()->reserveRoomFor(QuantizationScreenVM::uploadTokenNotes());
    const QString namespaceLabel =
        localized("quant.upload_modal.namespace.label", "Target namespace", "Row of the namespace to publish under");
    namespaceSlot = new QuantizationPickerSlot(220, [this](const QVariant& value) {
        if (vm)
            vm->setUploadNamespace(value.toString());
    });
    // Two rows are built for the same setting, a picker and a plain text. showUpload() shows one
    // of them at a time, depending on whether there is anything to choose from.
    namespacePickerRow = new Row(namespaceLabel,
                                 localized("quant.upload_modal.namespace.sub.with_orgs",
                                           "Publish under your account or one of your orgs",
                                           "Sublabel of the namespace picker"),
                                 std::nullopt, true, namespaceSlot);
    namespaceValue = new ThemeText(QString(), themeFont(13, QFont::Medium), themeColor(&VORNTheme::textSecondary));
    namespaceValue->setLines(ThemeText::Lines::single);
    namespaceTextRow = new Row(namespaceLabel, QString(), std::nullopt, true, namespaceValue);
    return section(credentials, {tokenLine, namespacePickerRow, namespaceTextRow});
}

QWidget* UploadSheet::makeRepository()
{
    prefix = new ThemeText(QString(), themeFont(11.5, QFont::Normal, true), themeColor(&VORNTheme::textSecondary));
    prefix->setLines(ThemeText::Lines::single);
    // The proposed name is the quantized model's own.
    repoName = monoField(task.outputName, QStringLiteral("model-id"), false, QuantizationScreenVM::uploadRepoField(),
                         [this](const QString&) {
                             // The name itself stays in the field, and the view model only learns
                             // that it was edited. submit() reads the text when it is needed.
                             if (vm)
                                 vm->uploadFieldEdited(QuantizationScreenVM::uploadRepoField());
                             // The Upload button depends on the name, so it is brought up to date
                             // after each edit.
                             showSubmit();
                         });
    repoRow = new Row(localized("quant.upload_modal.repo_name.label", "Repo name", "Row of the repository name"),
                      QString(), std::nullopt, false, line({prefix, repoName}, 6));
    auto* privateRow = new Row(
        localized("quant.upload_modal.private.label", "Private repo", "Switch of the repository's visibility"),
        localized("quant.upload_modal.private.sub", "Only you and your org will see this model",
                  "Sublabel of the private repository switch"),
        std::nullopt, true, new RowSwitch(isPrivate, [this](bool on) { isPrivate = on; }));
    return section(new SectionHeader(localized("quant.upload_modal.repo.title", "Repository",
                                               "Heading of the upload sheet's repository rows")),
                   {repoRow, privateRow});
}

QWidget* UploadSheet::makeReadme()
{
    // An empty path stands for a generated README, any other for the model whose README is copied.
    // The choice decides which notice row is visible, hence the redraw.
    readmeSlot = new QuantizationPickerSlot(320, [this](const QVariant& value) {
        readmeSourcePath = value.toString();
        showReadme();
    });
    auto* source = new Row(
        localized("quant.upload_modal.readme_source.label", "Source", "Row of the README source"),
        localized("quant.upload_modal.readme_source.sub", "Generate a default card or copy from another local model",
                  "Sublabel of the README source"),
        std::nullopt, false, readmeSlot);
    // The switch keeps its value while its row is hidden: choosing a model to copy from and then
    // going back to Auto-generate brings back the earlier setting.
    noticeSwitch = new RowSwitch(addRedownloadNotice, [this](bool on) { addRedownloadNotice = on; });
    notice = new Row(
        localized("quant.upload_modal.notice.label.add", "Add re-download notice", "Switch of the README notice"),
        localized("quant.upload_modal.notice.sub.add", "Append a banner reminding downstream users to re-pull",
                  "Sublabel of the README notice switch"),
        std::nullopt, true, noticeSwitch);
    noticeOff = new Row(
        localized("quant.upload_modal.notice.label.copied", "Re-download notice", "README notice of a copied README"),
        localized("quant.upload_modal.notice.sub.copied", "Disabled when copying an existing README",
                  "Sublabel of the README notice of a copied README"),
        std::nullopt, true,
        new ThemeText(localized("quant.upload_modal.notice.off", "Off", "The README notice is off"),
                      themeFont(13, QFont::Medium), themeColor(&VORNTheme::textTertiary)));
    return section(new SectionHeader(localized("quant.upload_modal.readme.title", "README",
                                               "Heading of the upload sheet's README rows")),
                   {source, notice, noticeOff});
}

QWidget* UploadSheet::makeFooter()
{
    cancel = new VORNButton(localized("common.cancel", "Cancel", "Generic Cancel button label"),
                            {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::regular}, [this] { dismiss(); });
    uploading = new Spinner(12);
    upload = new VORNButton(QString(), {VORNButtonStyle::Kind::primary, VORNButtonStyle::Size::regular},
                            [this] { submit(); });
    auto* box = new QWidget;
    // This local layout hides the member `footer`, which the constructor sets to the returned box.
    auto* footer = new QHBoxLayout(box);
    footer->setContentsMargins(14, 12, 14, 12);
    footer->setSpacing(8);
    footer->addStretch(1);
    footer->addWidget(cancel);
    footer->addWidget(uploading);
    footer->addWidget(upload);
    return box;
}

void UploadSheet::showUpload()
{
    // The signal can still reach a sheet whose view model pointer has been cleared; the last state
    // then stays on display.
    if (!vm)
        return;
    const std::optional<QString>& user = vm->uploadValidatedUsername();
    credentials->subtitleText()->setText(
        user ? localized("quant.upload_modal.credentials.subtitle.logged_in", "Logged in as @%1",
                         "Subtitle of the credentials once the token is validated")
                   .arg(*user)
             : localized("quant.upload_modal.credentials.subtitle.needs_validate", "Validate a token to enable upload",
                         "Subtitle of the credentials before validation"));
    // Written only when it differs, so a redraw during typing leaves the field untouched.
    if (token->text() != vm->uploadToken())
        token->setText(vm->uploadToken());
    // An edit of the refused field takes its mark away; the error stays.
    if (vm->uploadRefusedField() != shownField)
        showError(shownError);
    const bool busy = vm->isValidatingToken();
    validating->setVisible(busy);
    validate->setText(validateLabel(busy, user.has_value()));
    // An empty token cannot be checked, and a running check must end before the next one begins.
    validate->setEnabled(!busy && !vm->uploadToken().isEmpty());
    tokenLine->setSublabel(vm->uploadTokenNote());
    tokenLine->sublabelText()->setColor(vm->uploadTokenNotStored() ? themeColor(&VORNTheme::warningText)
                                                                   : themeColor(&VORNTheme::textSecondary));

    // A choice exists only when the token is validated and the account has at least one
    // organisation; otherwise the text row shows the single namespace, or a dash.
    const bool picker = user && !vm->uploadOrgs().isEmpty();
    namespacePickerRow->setVisible(picker);
    namespaceTextRow->setVisible(!picker);
    if (picker) {
        // The account comes first, shown with "@" but stored without it. User "user1" with
        // organisation "lab" gives the entries "@user1" and "lab", with the values "user1" and
        // "lab".
        QList<PopupOption> options{{*user, u'@' + *user}};
        for (const HFOrgInfo& org : vm->uploadOrgs())
            options.append({org.name, org.name});
        namespaceSlot->showOptions(vm->uploadNamespace(), options);
    }
    namespaceTextRow->setSublabel(user ? localized("quant.upload_modal.namespace.sub.user_only",
                                                   "Your account is the only available namespace",
                                                   "Sublabel of the namespace without organisations")
                                       : localized("quant.upload_modal.namespace.sub.unvalidated",
                                                   "Available after validation",
                                                   "Sublabel of the namespace before validation"));
    const QString owner = vm->uploadNamespace();
    namespaceValue->setText(owner.isEmpty() ? QStringLiteral("—") : u'@' + owner);
    // With the owner "lab" the prefix reads "lab/"; before an owner is known it shows the
    // placeholder instead.
    prefix->setText((owner.isEmpty() ? QStringLiteral("<namespace>") : owner) + u'/');
    repoRow->setSublabel(localized("quant.upload_modal.repo_name.sub", "Full repo id will be %1/<repo-name>",
                                   "Sublabel of the repository name: the namespace")
                             .arg(owner.isEmpty() ? QStringLiteral("<namespace>") : owner));
    // Last, because it ends in showSubmit(), which must see the validation state and namespace as
    // they are now.
    showReadme();
}

void UploadSheet::showReadme()
{
    if (!vm)
        return;
    // Rebuilt on each call, as the candidate models come from the view model and may have changed.
    // The sheet's own readmeSourcePath says which entry is selected.
    QList<PopupOption> options{
        {QString(), localized("quant.upload_modal.readme_source.auto", "Auto-generate", "README source: generated")}};
    for (const HFUploadModelInfo& model : vm->uploadCandidateModels())
        options.append({model.path, localized("quant.upload_modal.readme_source.copy_from", "Copy from %1",
                                              "README source: copied from a local model")
                                        .arg(model.name)});
    readmeSlot->showOptions(readmeSourcePath, options);
    // The two conditions are opposites, so exactly one of the notice rows is meant to be visible:
    // the switch for a generated README, the fixed "Off" for a copied one.
    notice->setVisible(readmeSourcePath.isEmpty());
    noticeOff->setVisible(!readmeSourcePath.isEmpty());
    showSubmit();
}

// A refused token says why in the error box; a good one clears it.
void UploadSheet::validateToken()
{
    // The lambda captures nothing on purpose of lifetime: `checked` is destroyed when this method
    // returns, while the coroutine may still be waiting. Parameters are copied into the coroutine
    // and live as long as it does. The client is a plain pointer and must outlive the wait.
    auto checked = [](QPointer<UploadSheet> self, QPointer<QuantizationScreenVM> model,
                      VORNClient* client) -> QCoro::Task<> {
        auto validation = model->validateUploadToken(client);
        co_await validation;
        // The user may have closed the sheet during the check, so both pointers are tested again
        // after the wait.
        if (self && model)
            self->showError(model->lastUploadError());
    };
    if (vm)
        checked(this, vm, &client);
}

void UploadSheet::showError(const std::optional<QString>& text)
{
    // The text and the marked field are remembered together, so showUpload() can notice that the
    // refused field has changed and show the same text again with the new mark.
    shownError = text;
    shownField = vm ? vm->uploadRefusedField() : QString();
    error->setMessages(shownError, std::nullopt, shownField);
}

void UploadSheet::showSubmit()
{
    // Spinner, label, symbol and enabled state depend on isStarting, so this has to be called
    // after each change of that flag.
    uploading->setVisible(isStarting);
    upload->setText(isStarting ? localized("quant.upload_modal.uploading", "Uploading…", "Upload button while it starts")
                               : localized("quant.upload_modal.upload", "Upload", "Starts the upload"));
    upload->setSymbol(isStarting ? QString() : QStringLiteral("arrow.up.circle.fill"));
    upload->setEnabled(canSubmit() && !isStarting);
}

bool UploadSheet::canSubmit() const
{
    // Needs a validated token, a namespace and a name that is not empty after trimming. A missing
    // view model also gives false, which lets submit() use the pointer without a further test.
    return vm && vm->uploadValidatedUsername() && !vm->uploadNamespace().isEmpty() &&
           !QuantizationScreenVM::trimmedRepoName(repoName->text()).isEmpty();
}

void UploadSheet::submit()
{
    // Repeats the button's own conditions, so a call that does not come from the button cannot
    // start a second upload or an incomplete one.
    if (!canSubmit() || isStarting)
        return;
    // Set before the coroutine runs, so the button is already disabled when control returns to the
    // event loop.
    isStarting = true;
    showError(std::nullopt);
    showSubmit();
    // A copied README brings its own text: no notice is added to it.
    const bool copied = !readmeSourcePath.isEmpty();
    // The form is read once, before the wait; edits made while the upload starts do not change the
    // request.
    HFUploadStartRequest request =
        vm->uploadRequest(repoName->text(), readmeSourcePath, !copied && addRedownloadNotice, isPrivate);
    QPointer<UploadSheet> self = this;
    QPointer<QuantizationScreenVM> model = vm;
    auto started = [](QPointer<UploadSheet> self, QPointer<QuantizationScreenVM> model, HFUploadStartRequest request,
                      VORNClient* client) -> QCoro::Task<> {
        auto upload = model->startUpload(std::move(request), client);
        co_await upload;
        // If either object is gone there is nothing left to update, and the result is dropped.
        if (!self || !model)
            co_return;
        // Cleared before showSubmit() and on both outcomes, so that after a failure the user can
        // correct the form and press Upload again.
        self->isStarting = false;
        self->showSubmit();
        // Only an error with text keeps the sheet open. No error, or one without text, counts as
        // started and leads to dismiss().
        if (const std::optional<QString>& failure = model->lastUploadError(); failure && !failure->isEmpty()) {
            self->showError(*failure);
            co_return;
        }
        self->dismiss();
    };
    started(self, model, std::move(request), &client);
}

void UploadSheet::dismiss()
{
    // Clears the upload target and does not close the dialog here: the view model's state decides
    // whether the sheet is shown. The dialog closes itself only when the view model is gone. An
    // upload that is already starting is not stopped by this.
    if (vm)
        vm->setUploadTarget(std::nullopt);
    else
        reject();
}

void UploadSheet::keyPressEvent(QKeyEvent* event)
{
    // Return submits under the same condition as the button. It is consumed even when Upload is
    // disabled, because QDialog would otherwise use it to press a default button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (upload->isEnabled())
            submit();
        return;
    }
    // Handled here because QDialog would reject the dialog directly and leave the upload target
    // set in the view model.
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QDialog::keyPressEvent(event);
}
