/*
 * Edits the web search settings held in the view model's form and runs a test search with them.
 * Typing changes the form only; a commit, a number step, or the text row's disappearance sends the
 * field to be saved, while popups, the switch and the engine boxes save on each choice. The view
 * model's changed signal leads back to refresh(), which copies the form into the controls,
 * disables those being saved and decides which rows show. When the section is hidden,
 * commitShown() saves the text fields whose rows are still in use.
 */
#include "AppView/Screens/Integrations/IntegrationsWebSearchSection.h"

#include "AppView/Screens/Integrations/IntegrationsCommitWatcher.h"
#include "AppView/ViewModels/Integrations/IntegrationsScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Widgets/FlowLayout.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>


namespace {

using WebSearchField = IntegrationsScreenVM::WebSearchField;
using WebSearchForm = IntegrationsScreenVM::WebSearchForm;
constexpr int pickerWidth = 220;
constexpr int engineCellWidth = 130;

// Passed with each string that text() looks up, as the note that goes with the translation.
const char* const comment = "Web search settings";

QString text(const char* key, const char* english)
{
    return localized(key, english, comment);
}

// The ids are the values kept in the form. refresh() compares them with literals to pick the rows:
// ddgs_custom, brave and searxng each bring one extra row, ddgs and duckduckgo none. An id changed
// here must change there too.
QList<PopupOption> providerOptions()
{
    return {{QStringLiteral("ddgs"), text("integrations.websearch.provider_ddgs_total", "DDGS Total")},
            {QStringLiteral("ddgs_custom"), text("integrations.websearch.provider_ddgs_custom", "DDGS Custom")},
            {QStringLiteral("duckduckgo"), text("integrations.websearch.provider_duckduckgo", "DuckDuckGo")},
            {QStringLiteral("brave"), text("integrations.websearch.provider_brave", "Brave Search")},
            {QStringLiteral("searxng"), text("integrations.websearch.provider_searxng", "SearXNG")}};
}

// The id "full" is also what refresh() tests before it shows the truncation rows.
QList<PopupOption> contentModeOptions()
{
    return {{QStringLiteral("snippet"), text("integrations.websearch.content_mode_snippet", "Snippets only")},
            {QStringLiteral("full"), text("integrations.websearch.content_mode_full", "Full page content")}};
}

}

// Creates the controls first, then the rows around them, then the list, because each step uses the
// widgets of the one before. The first refresh() comes last, when every member it touches has been
// set.
IntegrationsWebSearchSection::IntegrationsWebSearchSection(IntegrationsScreenVM& vm, VORNClient& client,
                                                           QWidget* parent)
    : QWidget(parent)
    , vm(vm)
    , client(client)
{
    const WebSearchForm& form = vm.values().webSearch;
    // Makes the save callback for one field; commits and number steps share it. The lambdas write
    // this->vm because the constructor's parameter of the same name hides the member and is not
    // captured.
    const auto save = [this](WebSearchField field) { return [this, field] { this->vm.saveWebSearch(field, this->client); }; };
    // Builds a text field bound to one form member. The outer lambda may capture by reference, as
    // it is called only within this constructor; the inner one lives as long as the input and so
    // copies the member pointer. The member is where typing goes, and the field is what a commit
    // saves: they must name the same setting.
    const auto textInput = [&](const QString& title, const QString& current, TextInput::Options options,
                               QString WebSearchForm::*member, WebSearchField field) {
        options.titleKey = title;
        // The key is derived from the same member pointer that editing uses, so the two cannot
        // drift apart.
        options.field = IntegrationsScreenVM::webSearchFieldKey(member);
        auto* input = new TextInput(current, std::move(options), [this, member](const QString& typed) {
            this->vm.editWebSearch(member, typed);
        });
        IntegrationsCommitWatcher::watch(input, save(field));
        return input;
    };

    const QString providerTitle = text("integrations.websearch.provider", "Search provider");
    // A popup has no half-typed state, so its choice goes to the view model in a single call that
    // carries both the field to save and the member to set.
    provider = new Popup(form.provider, providerTitle, providerOptions(),
                         [this](const QVariant& value) {
                             this->vm.chooseWebSearch(WebSearchField::provider, &WebSearchForm::provider,
                                                      value.toString(), this->client);
                         },
                         pickerWidth);

    const QString braveTitle = text("integrations.websearch.brave_api_key", "Brave API key");
    TextInput::Options secure;
    secure.isSecure = true;
    secure.width = pickerWidth;
    braveKey = textInput(braveTitle, form.braveApiKey, secure, &WebSearchForm::braveApiKey, WebSearchField::braveApiKey);

    const QString searxngTitle = text("integrations.websearch.searxng_url", "SearXNG instance URL");
    TextInput::Options address;
    address.placeholder = QStringLiteral("http://127.0.0.1:8888");
    address.width = pickerWidth;
    searxng = textInput(searxngTitle, form.searxngUrl, address, &WebSearchForm::searxngUrl, WebSearchField::searxngUrl);

    const QString resultsTitle = text("integrations.websearch.max_results", "Results per search");
    TextInput::Options results;
    results.isNumeric = true;
    // The hint text of this row repeats these bounds, so a new range needs a new hint.
    results.range = StepperNumber::Range {1, 10};
    results.step = 1;
    results.width = 90;
    // Stepping the number saves at once, without waiting for the input to be committed.
    results.onStep = save(WebSearchField::maxResults);
    maxResults = textInput(resultsTitle, form.maxResultsText, results, &WebSearchForm::maxResultsText,
                           WebSearchField::maxResults);

    const QString modeTitle = text("integrations.websearch.content_mode", "Result content");
    contentMode = new Popup(form.contentMode, modeTitle, contentModeOptions(),
                            [this](const QVariant& value) {
                                this->vm.chooseWebSearch(WebSearchField::contentMode, &WebSearchForm::contentMode,
                                                         value.toString(), this->client);
                            },
                            pickerWidth);

    const QString truncateTitle = text("integrations.websearch.content_truncate", "Truncate page content");
    truncate = new RowSwitch(form.contentTruncate, [this](bool on) {
        this->vm.chooseWebSearch(WebSearchField::contentTruncate, &WebSearchForm::contentTruncate, on, this->client);
    });
    truncate->setAccessibleName(truncateTitle);

    const QString limitTitle = text("integrations.websearch.content_max_chars", "Content limit");
    TextInput::Options limit;
    limit.isNumeric = true;
    limit.range = StepperNumber::Range {1, 1e12}; // no practical upper bound
    // One step moves the limit by a thousand characters, for instance from 8000 to 9000.
    limit.step = 1000;
    limit.suffix = text("integrations.websearch.chars_suffix", "chars");
    limit.width = 130;
    limit.onStep = save(WebSearchField::contentMaxChars);
    contentLimit = textInput(limitTitle, form.contentMaxCharsText, limit, &WebSearchForm::contentMaxCharsText,
                             WebSearchField::contentMaxChars);

    // The rows that depend on other settings are kept in members so that refresh() can show and
    // hide them; the rest are created inside the list below. makeEngineGrid() also fills the
    // engines list that refresh() walks.
    enginesRow = new FreeRow(false, 10, makeEngineGrid());
    braveRow = new Row(braveTitle,
                       text("integrations.websearch.brave_api_key_hint",
                            "Subscription token from the Brave Search API dashboard."),
                       std::nullopt, false, braveKey);
    searxngRowWidget = new Row(searxngTitle,
                               text("integrations.websearch.searxng_url_hint",
                                    "Base URL of a SearXNG instance with the JSON output format enabled."),
                               std::nullopt, false, searxng);
    truncateRowWidget = new Row(truncateTitle,
                                text("integrations.websearch.content_truncate_hint",
                                     "Cut each fetched page at the limit below. Turning this off can flood the "
                                     "model context."),
                                std::nullopt, false, truncate);
    limitRow = new Row(limitTitle,
                       text("integrations.websearch.content_max_chars_hint", "Maximum characters kept per fetched page."),
                       std::nullopt, false, contentLimit);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SectionHeader(text("integrations.websearch.section_label", "Web Search")));
    column->addWidget(new ListGroup({
        new Row(providerTitle,
                text("integrations.websearch.provider_hint",
                     "Backend used by the chat web search tool. DDGS Total queries every available engine and "
                     "needs no key."),
                std::nullopt, false, provider),
        enginesRow,
        braveRow,
        searxngRowWidget,
        new Row(resultsTitle,
                text("integrations.websearch.max_results_hint", "How many sources one web_search call returns (1-10)."),
                std::nullopt, false, maxResults),
        new Row(modeTitle,
                text("integrations.websearch.content_mode_hint",
                     "Snippets keep the prompt small. Full page content fetches and inlines each result page."),
                std::nullopt, false, contentMode),
        truncateRowWidget,
        limitRow,
        new FreeRow(true, 10, makeTestRow()),
    }));
    // Run once by hand so that the rows match the present form before any signal arrives.
    refresh();
    connect(&vm, &IntegrationsScreenVM::changed, this, &IntegrationsWebSearchSection::refresh);
}

// Makes one check box per engine name that the view model lists, and collects them in engines. The
// box's label is the engine's name itself, and refresh() uses it as the key to look up the checked
// state, so it must not be translated or decorated.
QWidget* IntegrationsWebSearchSection::makeEngineGrid()
{
    auto* box = new QWidget;
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(new ThemeText(text("integrations.websearch.ddgs_backends", "Search engines"),
                                   themeFont(13, QFont::Medium), themeColor(&VORNTheme::text)));
    stack->addWidget(new ThemeText(text("integrations.websearch.ddgs_backends_hint",
                                        "Pick at least one engine to query. All of these work without an API key."),
                                   themeFont(11.5), themeColor(&VORNTheme::textSecondary)));
    auto* grid = new QWidget;
    auto* flow = new FlowLayout(6, grid);
    for (const QString& name : IntegrationsScreenVM::ddgsBackends()) {
        auto* check = new QCheckBox(name);
        // A common minimum width lines the boxes up in columns when their names are shorter than
        // the cell.
        check->setMinimumWidth(engineCellWidth);
        // clicked comes from the user alone, whereas toggled would also fire when refresh() calls
        // setChecked() and would start a save from there.
        connect(check, &QCheckBox::clicked, this, [this, name](bool on) {
            // The form takes the new state first, since the save that follows names only the field
            // and carries no value. All the engines are saved together as one field.
            vm.setDdgsBackend(name, on);
            vm.saveWebSearch(WebSearchField::ddgsBackends, client);
        });
        engines.append(check);
        flow->addWidget(check);
    }
    stack->addWidget(grid);
    return box;
}

// Puts the label and the result line on the left and the button on the right. The button only
// starts the test; its caption, whether it is enabled, and the result's text and colour are all
// set by refresh().
QWidget* IntegrationsWebSearchSection::makeTestRow()
{
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(new ThemeText(text("integrations.websearch.test_label", "Run a test search with the settings above"),
                                   themeFont(13, QFont::Medium), themeColor(&VORNTheme::text)));
    testResult = new ThemeText(QString(), themeFont(11.5), themeColor(&VORNTheme::successText));
    // The result's line is kept before the first test: its coming moves nothing below.
    QSizePolicy kept = testResult->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    testResult->setSizePolicy(kept);
    testResult->reserveLines(1);
    texts->addWidget(testResult);
    line->addLayout(texts, 1);
    test = new VORNButton(text("integrations.websearch.test_button", "Test search"),
                          {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small},
                          [this] { vm.testWebSearch(client); });
    line->addWidget(test, 0, Qt::AlignVCenter);
    return box;
}

// Brings all controls in line with the view model. A control is disabled while its own field is
// being saved, and the others stay usable. It runs on each changed signal, so it must be able to
// run repeatedly with the same values.
void IntegrationsWebSearchSection::refresh()
{
    const WebSearchForm& form = vm.values().webSearch;
    const QSet<WebSearchField>& saving = vm.savingWebSearchFields();

    provider->setSelection(form.provider);
    provider->setEnabled(!saving.contains(WebSearchField::provider));
    for (QCheckBox* check : engines)
        check->setChecked(vm.ddgsBackendChecked(check->text()));
    // The whole row is disabled, which covers every box in it, because the engines share one
    // field.
    enginesRow->setEnabled(!saving.contains(WebSearchField::ddgsBackends));
    braveKey->setText(form.braveApiKey);
    braveKey->setEnabled(!saving.contains(WebSearchField::braveApiKey));
    searxng->setText(form.searxngUrl);
    searxng->setEnabled(!saving.contains(WebSearchField::searxngUrl));
    maxResults->setText(form.maxResultsText);
    maxResults->setEnabled(!saving.contains(WebSearchField::maxResults));
    contentMode->setSelection(form.contentMode);
    contentMode->setEnabled(!saving.contains(WebSearchField::contentMode));
    truncate->setOn(form.contentTruncate);
    truncate->setEnabled(!saving.contains(WebSearchField::contentTruncate));
    contentLimit->setText(form.contentMaxCharsText);
    contentLimit->setEnabled(!saving.contains(WebSearchField::contentMaxChars));

    // Rows follow the form at once; a text row that goes away saves its field.
    const bool full = form.contentMode == QLatin1String("full");
    // Each entry pairs a row with its condition and, for text rows, the field to save when it
    // goes. Rows without a field hold check boxes or a switch, which have already saved on the
    // click. With provider "brave" and mode "snippet", only the Brave row of these five is shown.
    const struct {
        QWidget* row;
        bool shown;
        std::optional<WebSearchField> field;
    } rows[] = {
        {enginesRow, form.provider == QLatin1String("ddgs_custom"), std::nullopt},
        {braveRow, form.provider == QLatin1String("brave"), WebSearchField::braveApiKey},
        {searxngRowWidget, form.provider == QLatin1String("searxng"), WebSearchField::searxngUrl},
        {truncateRowWidget, full, std::nullopt},
        {limitRow, full && form.contentTruncate, WebSearchField::contentMaxChars},
    };
    for (const auto& r : rows) {
        // isHidden() reads the row's own flag. isVisible() would also be false whenever the
        // section itself is not on screen, and a row going away would then be missed.
        const bool was = !r.row->isHidden();
        r.row->setHidden(!r.shown);
        // Going from "brave" to "searxng" hides the key's row and saves braveApiKey, while the
        // address row appears and saves nothing. The row is hidden before the save, so a refresh
        // that the save may set off sees it as already gone and does not save it twice.
        if (was && !r.shown && r.field)
            vm.saveWebSearch(*r.field, client);
    }

    const bool testing = vm.webSearchTesting();
    test->setText(testing ? text("integrations.websearch.testing", "Testing...")
                          : text("integrations.websearch.test_button", "Test search"));
    // Disabled during a test, so a second click cannot start another one.
    test->setEnabled(!testing);
    const std::optional<QString>& message = vm.webSearchTestMessage();
    // Without a message the line is hidden but keeps its space, and its text is cleared.
    testResult->setVisible(message.has_value());
    testResult->setText(message.value_or(QString()));
    // A missing outcome is treated like a failed one and gets the warning colour.
    testResult->setColor(themeColor(vm.webSearchTestOK().value_or(false) ? &VORNTheme::successText
                                                                         : &VORNTheme::warningText));
}

// Saves the text fields that are in use. Those in hidden rows are left out, as refresh() saved
// them when their rows went. Besides hideEvent(), the screen's destructor calls this.
void IntegrationsWebSearchSection::commitShown()
{
    // The results field stands for its own row here, because that row does not depend on other
    // settings and has no member.
    const struct {
        QWidget* row;
        WebSearchField field;
    } texts[] = {
        {braveRow, WebSearchField::braveApiKey},
        {searxngRowWidget, WebSearchField::searxngUrl},
        {maxResults, WebSearchField::maxResults},
        {limitRow, WebSearchField::contentMaxChars},
    };
    // With provider "brave", mode "full" and truncation off, this saves braveApiKey and maxResults
    // and skips the other two.
    for (const auto& t : texts)
        if (!t.row->isHidden())
            vm.saveWebSearch(t.field, client);
}

// Hiding the section leaves the rows' own hidden flags as they were, so commitShown() can still
// tell which fields are in use.
void IntegrationsWebSearchSection::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    commitShown();
}
