/*
 * Builds the settings page for the main API key, the two authentication switches and the sub-keys,
 * with a footer that appears when there is an error. State lives in the view model, the key editor
 * and the create form: controls call into these, and their changed signals lead back to the show
 * methods, which copy the state to the widgets. The key and switch widgets are built once and
 * updated in place. The sub-key list is rebuilt when its keys change or the form opens or closes,
 * and otherwise only refreshed. Each show of the page that the program itself causes loads the
 * data again.
 */
#include "AppView/Screens/Security/SecurityScreen.h"

#include "AppView/AppServices.h"
#include "AppView/Screens/Common/SettingsSection.h"
#include "AppView/Screens/Security/SecurityIconButton.h"
#include "AppView/ViewModels/Security/SecurityAPIKeyEditorVM.h"
#include "AppView/ViewModels/Security/SecurityScreenVM.h"
#include "AppView/ViewModels/Security/SecuritySubKeyFormVM.h"
#include "Config/APIKeyGenerator.h"
#include "Shared/Localized.h"
#include "Theme/Components/CopyIconButton.h"
#include "Theme/Components/DestructiveConfirmation.h"
#include "Theme/Components/FooterBar.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/FocusKeeper.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Welcome/WelcomeSymbolButton.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr VORNButtonStyle smallPrimary{VORNButtonStyle::Kind::primary, VORNButtonStyle::Size::small};
constexpr VORNButtonStyle smallPlain{VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small};
constexpr VORNButtonStyle smallNormal{VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small};

// Cuts the first 8 characters from a throwaway key for use in placeholders, so the hint follows
// the generator's format without a second copy of that format here.
QString keyPrefix()
{
    return APIKeyGenerator::random().left(8);
}

QString copyHelp()
{
    return localized("security.api_key.copy", "Copy to clipboard", "Tooltip on the API key copy button");
}

// Both texts come from one place, so the room reserved in makeAPIKeySection fits the labels
// showAPIKey sets later.
QString saveLabel(bool saving)
{
    return saving ? localized("security.api_key.saving", "Saving…", "API key save button label while a save is in progress")
                  : localized("security.api_key.save", "Save", "API key save button label when changes are pending");
}

QString generateHelp()
{
    return localized("security.api_key.generate", "Generate a random key", "Tooltip on the API key regenerate button");
}

// Controls side by side, centred, 6 points apart.
QWidget* controlLine(const QList<QWidget*>& items, bool leadingSpace = false)
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The stretch takes up the spare width and pushes the controls to the trailing end.
    if (leadingSpace)
        row->addStretch(1);
    for (QWidget* item : items)
        row->addWidget(item, 0, Qt::AlignVCenter);
    return line;
}

// Wraps a value already at hand in a task, the form in which the copy button's callback hands over
// its text. The parameter is taken by value so that the coroutine holds its own copy.
QCoro::Task<QString> ready(QString value)
{
    co_return value;
}

}

// The editor and the form take *vm, so vm has to be initialised before both. Members are
// initialised in the order the class declares them, not in the order of this list, so that
// declaration order must be kept.
SecurityScreen::SecurityScreen(AppServices& services, QWidget* parent)
    : QWidget(parent)
    , services(services)
    , vm(new SecurityScreenVM(this))
    , editor(new SecurityAPIKeyEditorVM(*vm, services, this))
    , form(new SecuritySubKeyFormVM(*vm, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeAPIKeySection());
    column->addSpacing(8);
    column->addWidget(makeAuthenticationSection());
    column->addSpacing(8);
    column->addWidget(makeSubKeysSection());
    // Spare height goes here, which keeps the sections at the top and the error footer at the
    // bottom edge.
    column->addStretch(1);
    footerSlot = new QVBoxLayout;
    footerSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(footerSlot);

    new FocusKeeper(this);  // the sub-key list rebuilds under the form's buttons
    // Connected only after the sections exist, because the show methods use the widgets without
    // checking them for null.
    connect(editor, &SecurityAPIKeyEditorVM::changed, this, &SecurityScreen::showAPIKey);
    connect(vm, &SecurityScreenVM::changed, this, &SecurityScreen::showSwitches);
    connect(vm, &SecurityScreenVM::changed, this, &SecurityScreen::showSubKeys);
    connect(vm, &SecurityScreenVM::changed, this, &SecurityScreen::showError);
    connect(form, &SecuritySubKeyFormVM::changed, this, &SecurityScreen::showSubKeys);
    // The signals report later changes only, so the first state is copied to the widgets by hand.
    showAPIKey();
    showSwitches();
    showSubKeys();
    showError();
}

void SecurityScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; those don't trigger a new load.
    if (!event->spontaneous())
        vm->load(services.client());
}

QWidget* SecurityScreen::makeAPIKeySection()
{
    auto* header = new SectionHeader(
        localized("security.section.api_key", "API Key", "Section header for the API key editor"),
        localized("security.section.api_key.sub", "Required to authenticate /v1 requests and admin sessions",
                  "Subtitle for the API key section header"));
    TextInput::Options options;
    options.titleKey = localized("security.api_key.row_label", "API Key", "Row label for the API key editor");
    options.placeholder = keyPrefix() + QChar(0x2026);
    options.isSecure = true;
    options.mono = true;
    options.width = 220;
    options.field = SecurityScreenVM::apiKeyField();
    keyField = new TextInput(QString(), options, [this](const QString& text) { editor->setFieldText(text); });
    connect(keyField->field(), &QLineEdit::returnPressed, this, [this] { editor->save(); });
    // The empty tooltip is a stopgap: showAPIKey sets the symbol and the tooltip to match the
    // editor before the constructor ends. The save button's empty label is filled in the same way.
    showButton = new SecurityIconButton(QStringLiteral("eye"), QString(), [this] { editor->toggleShowKey(); });
    auto* generate = new SecurityIconButton(QStringLiteral("arrow.triangle.2.circlepath"), generateHelp(),
                                            [this] { editor->generate(); });
    copyButton = new SecurityIconButton(QStringLiteral("document.on.document"), copyHelp(),
                                        [this] { editor->copyToClipboard(); });
    saveButton = new VORNButton(QString(), smallPrimary, [this] { editor->save(); });
    // Save appearing after Generate must not slide the field and icons under the pointer.
    saveButton->reserveRoomFor({saveLabel(true), saveLabel(false)});
    keyRow = new Row(options.titleKey, editor->sublabel(), std::nullopt, true,
                     controlLine({keyField, showButton, generate, copyButton, saveButton}));
    return SettingsSection::make(header, new ListGroup({keyRow}));
}

// Copies the editor's state to the key row. It runs after every change the editor reports, so it
// has to give the right result from any earlier state of the widgets.
void SecurityScreen::showAPIKey()
{
    // When the field already holds the editor's text, as after typing, it is left alone; setting a
    // QLineEdit's text again would move its cursor to the end.
    if (keyField->text() != editor->fieldText())
        keyField->setText(editor->fieldText());
    keyField->field()->setEchoMode(editor->showKey() ? QLineEdit::Normal : QLineEdit::Password);
    showButton->setSymbol(editor->showKey() ? QStringLiteral("eye.slash") : QStringLiteral("eye"),
                          editor->showKey() ? localized("security.api_key.hide", "Hide key",
                                                        "Tooltip on the eye button when the API key is visible")
                                            : localized("security.api_key.show", "Show key",
                                                        "Tooltip on the eye button when the API key is masked"),
                          themeColor(&VORNTheme::textSecondary));
    // While the editor reports a copy, the icon is a checkmark in the success colour; the next
    // change after that report ends brings the document icon back.
    copyButton->setSymbol(editor->copied() ? QStringLiteral("checkmark") : QStringLiteral("document.on.document"),
                          copyHelp(),
                          themeColor(editor->copied() ? &VORNTheme::successText : &VORNTheme::textSecondary));
    copyButton->setEnabled(editor->canCopy());
    saveButton->setText(saveLabel(editor->saving()));
    // Visibility and enabling are separate: with unsaved changes the button is shown, but it stays
    // disabled as long as the editor can't save them.
    saveButton->setVisible(editor->isDirty());
    saveButton->setEnabled(editor->canSave());
    keyRow->setSublabel(editor->sublabel());
}

QWidget* SecurityScreen::makeAuthenticationSection()
{
    auto* header = new SectionHeader(
        localized("security.section.authentication", "Authentication", "Section header for the authentication settings"));
    // Combines reading, setting and saving into one callable for the switch. The client is asked
    // for at the time of saving, not kept from when the page was built.
    const auto save = SecurityScreenVM::bind<bool>(
        [this] { return vm->skipApiKeyVerification(); }, [this](const bool& on) { vm->setSkipApiKeyVerification(on); },
        [this] { vm->saveSkipApiKeyVerification(services.client()); });
    skipVerification = new RowSwitch(false, [save](bool on) { save(on); });
    // Turning keyless access off is applied at once, while turning it on must first pass the
    // warning.
    keyless = new RowSwitch(false, [this](bool on) {
        if (on)
            confirmKeylessInference();
        else
            vm->setAllowUnauthenticatedInference(false, services.client());
        // Puts the switch back to the view model's value, since asking the question hasn't changed
        // anything yet. Flipped on, it returns to off while the warning is open; once accepted,
        // the view model's changed signal turns it on.
        showSwitches();
    });
    // Both loosen the server's protection: they warn in red when on.
    for (RowSwitch* toggle : {skipVerification, keyless})
        toggle->setTint(themeColor(&VORNTheme::redDot));
    auto* skipRow = new Row(
        localized("security.auth.disable_verify", "Disable All Authentication",
                  "Row label for the toggle that disables API key verification"),
        localized("security.auth.disable_verify.sub",
                  "Allow unauthenticated /v1 and admin requests. Use for development only.",
                  "Sublabel for the disable API key verification toggle"),
        std::nullopt, false, skipVerification);
    auto* keylessRow = new Row(
        localized("security.auth.keyless_inference", "Allow Inference Without API Key",
                  "Row label for the toggle that allows keyless inference"),
        localized("security.auth.keyless_inference.sub",
                  "Keyless access to inference, MCP tools, and web search. Admin still requires authentication.",
                  "Sublabel for the keyless inference toggle"),
        std::nullopt, true, keyless);
    return SettingsSection::make(header, new ListGroup({skipRow, keylessRow}));
}

// The view model is the only source of the switch positions, so this also undoes a flip that it
// hasn't taken over.
void SecurityScreen::showSwitches()
{
    skipVerification->setOn(vm->skipApiKeyVerification());
    keyless->setOn(vm->allowUnauthenticatedInference());
}

void SecurityScreen::confirmKeylessInference()
{
    // One warning at a time: flipping the switch again while the question is open doesn't open a
    // second one.
    if (warning)
        return;
    const QString title = localized("security.auth.keyless_inference.confirm_title",
                                    "Allow inference without an API key?",
                                    "Title of the warning shown before enabling keyless inference");
    const DestructiveConfirmation question {
        title,
        localized("security.auth.keyless_inference.confirm_message",
                  "Anyone who can reach this server will be able to use inference APIs, MCP tools, and web search "
                  "without an API key.\n\nBy turning this on, you acknowledge that the server will be exposed to "
                  "attacks from the network, that you understand you are removing this security protection, and that "
                  "you have put appropriate security measures in place.",
                  "Warning shown before enabling keyless inference"),
        localized("security.auth.keyless_inference.confirm_button", "I Understand",
                  "Button that accepts the keyless inference warning"),
        localized("common.cancel", "Cancel", "Common cancel button label")};
    warning = question.open(this, [this](bool accepted) {
        // Cleared on either answer, or the check at the top would block every later question.
        // Declining needs no further step, as the setting was never touched.
        warning = nullptr;
        if (accepted)
            vm->setAllowUnauthenticatedInference(true, services.client());
    });
}

QWidget* SecurityScreen::makeSubKeysSection()
{
    auto* newButton = new WelcomeSymbolButton(
        QStringLiteral("plus"), 11, localized("security.sub_keys.new", "New", "Button to open the sub-key create form"),
        smallNormal, QString(), [this] { form->open(); });
    auto* header = new SectionHeader(
        localized("security.section.sub_keys", "Sub Keys", "Section header for the sub-keys list"),
        localized("security.section.sub_keys.sub",
                  "Issue scoped keys for individual apps or users. Sub keys cannot grant admin access.",
                  "Subtitle for the Sub Keys section"),
        newButton);
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    // The header stays in place while the list below it is swapped, so the list gets a layout of
    // its own to be replaced in.
    subKeysSlot = new QVBoxLayout;
    subKeysSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(subKeysSlot);
    return section;
}

// Has two paths. If the keys and the form's visibility are the same as last shown, only the form's
// controls are refreshed; otherwise the whole group is built anew. Both the view model and the
// form call it on change, so it runs often while the user types.
void SecurityScreen::showSubKeys()
{
    // This path keeps typing possible: a keystroke in the form changes neither the keys nor the
    // visibility, and a rebuild would replace the very field being typed in. The pointers tested
    // below are null while the form is closed.
    if (subKeysGroup && shownSubKeys == vm->subKeys() && shownForm == form->showCreate()) {
        if (createButton)
            createButton->setEnabled(form->canCreate());
        if (newKeyCopy)
            newKeyCopy->setEnabled(!form->newKey().isEmpty());
        // Differs after the form generates a key, which then has to reach the field. After typing
        // the two are equal and the cursor stays where it is.
        if (newKeyField && newKeyField->text() != form->newKey())
            newKeyField->setText(form->newKey());
        if (newKeyRow)
            newKeyRow->setWarning(form->keyProblem());
        return;
    }
    // Must be worked out before shownForm is overwritten below. With the form closed before and
    // open now it is true; if a key is revoked while the form is open, shownForm is already true
    // and the focus isn't moved to the first field.
    const bool opening = subKeysGroup && form->showCreate() && !shownForm;  // by the user, not a first build
    shownSubKeys = vm->subKeys();
    shownForm = form->showCreate();
    // These four belong to the form of the old group. They are cleared before it is replaced, so
    // that the refresh path can't reach them when the new group has no form; makeCreateForm sets
    // them again if it has one.
    newKeyField = nullptr;
    newKeyRow = nullptr;
    createButton = nullptr;
    newKeyCopy = nullptr;
    auto* group = new ListGroup;
    SettingsSection::replace(subKeysSlot, subKeysGroup, group);
    // Null while the form is closed. The focus step at the end needs no check, because opening is
    // true only if showCreate() was, and that value has just been stored in shownForm.
    QWidget* createForm = shownForm ? makeCreateForm() : nullptr;
    if (createForm)
        group->addRow(createForm);
    // An open form already fills the group, so the empty-state text is left out then even if there
    // are no keys.
    if (shownSubKeys.isEmpty() && !shownForm) {
        auto* empty = new ThemeText(localized("security.sub_keys.empty", "No sub keys yet.",
                                              "Empty-state text shown when there are no sub-keys"),
                                    themeFont(12), themeColor(&VORNTheme::textTertiary));
        empty->setLines(ThemeText::Lines::single);
        auto* content = new QWidget;
        auto* line = new QHBoxLayout(content);
        line->setContentsMargins(0, 14, 0, 14);
        line->addWidget(empty, 0, Qt::AlignHCenter);
        group->addRow(new FreeRow(true, 10, content));
    }
    for (qsizetype i = 0; i < shownSubKeys.size(); ++i)
        group->addRow(makeSubKeyRow(shownSubKeys.at(i), i == shownSubKeys.size() - 1 && !shownForm));
    // "+ New" hands the keys to the form's first field: a name typed at once lands in it.
    if (opening)
        if (auto* first = createForm->findChild<TextInput*>())
            first->field()->setFocus(Qt::OtherFocusReason);
}

// Builds the rows for name, key and buttons, and stores the controls that showSubKeys refreshes
// later. It is called again on each rebuild with the form open, so nothing the user entered may
// live in the widgets alone.
QWidget* SecurityScreen::makeCreateForm()
{
    auto* formRows = new QWidget;
    auto* rows = new QVBoxLayout(formRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    TextInput::Options nameOptions;
    nameOptions.placeholder = localized("security.sub_keys.name_placeholder", "Claude Code on laptop",
                                        "Placeholder text for sub-key name input");
    nameOptions.width = 220;
    // Starts from the form's stored name, so a rebuild, say after a key is revoked, brings back
    // what was typed.
    auto* nameField = new TextInput(form->newName(), nameOptions, [this](const QString& text) { form->setNewName(text); });
    rows->addWidget(new Row(localized("security.sub_keys.name_label", "Name", "Row label for sub-key name input"),
                            localized("security.sub_keys.name_sub", "Optional human-readable label",
                                      "Sublabel for sub-key name input"),
                            std::nullopt, false, nameField));

    TextInput::Options keyOptions;
    // %1 becomes the 8 characters from keyPrefix(), so the hint reads as that prefix followed by
    // sub-….
    keyOptions.placeholder = localized("security.sub_keys.key_placeholder", "%1sub-…",
                                       "Placeholder text inside the sub-key value input")
                                 .arg(keyPrefix());
    keyOptions.mono = true;
    keyOptions.width = 220;
    newKeyField = new TextInput(form->newKey(), keyOptions, [this](const QString& text) { form->setNewKey(text); });
    auto* generate = new SecurityIconButton(QStringLiteral("arrow.triangle.2.circlepath"), generateHelp(),
                                            [this] { form->generate(); });
    // The key is read from the form at the moment of copying, so later typing or generating is
    // taken into account. The list rows pass a fixed string instead, as their keys don't change in
    // place.
    auto* copy = new CopyIconButton(QString(), [this] { return ready(form->newKey()); }, copyHelp());
    // An empty key leaves nothing to copy. This covers the state at build time; showSubKeys
    // repeats the check on later changes.
    copy->setEnabled(!form->newKey().isEmpty());
    copy->setSecret(true);
    newKeyCopy = copy;
    newKeyRow = new Row(localized("security.sub_keys.key_label", "Key", "Row label for sub-key value input"),
                        std::nullopt, form->keyProblem(), false, controlLine({newKeyField, generate, copy}));
    newKeyRow->reserveWarningLine(SecuritySubKeyFormVM::keyProblems());
    rows->addWidget(newKeyRow);

    auto* cancel = new VORNButton(localized("common.cancel", "Cancel", "Common cancel button label"), smallPlain,
                                  [this] { form->cancel(); });
    createButton = new VORNButton(localized("common.create", "Create", "Common create button label"), smallPrimary,
                                  [this] { form->create(services.client()); });
    // Sets the state at build time, as for the copy button; after that the refresh path in
    // showSubKeys keeps it current.
    createButton->setEnabled(form->canCreate());
    rows->addWidget(new FreeRow(false, 10, controlLine({cancel, createButton}, true)));
    return formRows;
}

// Builds one list row with the name and creation time on the left, then the mask, copy and revoke
// controls. An empty name is shown as "(unnamed)".
QWidget* SecurityScreen::makeSubKeyRow(const SubKeyDTO& subKey, bool isLast)
{
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(2);
    auto* name = new ThemeText(subKey.name.isEmpty() ? localized("security.sub_keys.unnamed", "(unnamed)",
                                                                 "Fallback display name for a sub-key with no name set")
                                                     : subKey.name,
                               themeFont(13, QFont::Medium), themeColor(&VORNTheme::text));
    name->setLines(ThemeText::Lines::single);
    auto* created = new ThemeText(SecuritySubKeyFormVM::formatCreatedAt(subKey.createdAt), themeFont(11),
                                  themeColor(&VORNTheme::textTertiary));
    created->setLines(ThemeText::Lines::single);
    labels->addWidget(name);
    labels->addWidget(created);
    // The labels take the spare width, which keeps the mask and the icons at the trailing edge.
    line->addLayout(labels, 1);
    line->addSpacing(8);
    // A constant text, not derived from the key, so the row gives away neither its characters nor
    // its length.
    auto* masked = new ThemeText(QStringLiteral("••••••••"), themeFont(11.5, QFont::Medium, true),
                                 themeColor(&VORNTheme::text));
    masked->setLines(ThemeText::Lines::single);
    line->addWidget(masked);
    auto* copy = new CopyIconButton(subKey.key, nullptr, copyHelp());
    copy->setSecret(true);
    line->addWidget(copy);
    // The lambda holds its own copy of the key. The subKey reference points into shownSubKeys,
    // which the next rebuild overwrites, so capturing it by reference would leave it dangling.
    auto* revoke = new SecurityIconButton(QStringLiteral("trash"),
                                          localized("security.sub_keys.revoke", "Revoke",
                                                    "Tooltip on the sub-key delete button"),
                                          [this, key = subKey.key] { vm->deleteSubKey(key, services.client()); });
    // The constructor takes no colour and starts with the secondary text colour, so the same
    // symbol and tooltip are set again just to make the icon red.
    revoke->setSymbol(revoke->symbol(), revoke->toolTip(), themeColor(&VORNTheme::redDot));
    // A click here takes away the button's own row, which the focus keeper has to know when the
    // list is rebuilt.
    FocusKeeper::markRemover(revoke);
    line->addWidget(revoke);
    return new FreeRow(isLast, 10, content);
}

// Builds a new footer bar for the current error, or empties the footer if there is none. It runs
// on every change of the view model, not just when an error arrives.
void SecurityScreen::showError()
{
    // An error that is present but has an empty text counts as none, so no blank bar appears.
    const bool failed = vm->lastError() && !vm->lastError()->isEmpty();
    FooterBar* bar = failed ? new FooterBar(std::nullopt, vm->lastError(), {}) : nullptr;
    if (bar) {
        bar->setErrorField(vm->refusedField());
        // Dismissing goes through the view model instead of hiding the bar directly, so the error
        // is not shown again by the next change.
        bar->setDismiss([this] { vm->dismissError(); });
    }
    // Also called with a null bar, since that is how the bar of an earlier error is removed.
    SettingsSection::replace(footerSlot, footer, bar);
}
