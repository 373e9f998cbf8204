// The web-search share of the Integrations screen's state: the form's
// per-field saves with their checks and rollbacks, the engine list of the
// custom DDGS provider and the trial search.
#include "AppView/ViewModels/Integrations/IntegrationsScreenVM.h"

#include "AppView/Utils/SettingsNumberText.h"
#include "Net/DTO/UpdateGlobalSettingsResponse.h"
#include "Net/DTO/WebSearchTestRequest.h"
#include "Net/DTO/WebSearchTestResponse.h"
#include "Net/RecordCoder.h"
#include "Net/VORNClient.h"
#include "Net/VORNClientError.h"
#include "Shared/Localized.h"

#include <QPointer>

using SettingsNumberText::trimmedBlanks;
using SettingsNumberText::wholeNumber;

namespace {

using WebSearchField = IntegrationsScreenVM::WebSearchField;
using WebSearchForm = IntegrationsScreenVM::WebSearchForm;

// The form's typed fields with the setting each is sent as.
struct TypedField {
    WebSearchField field;
    // Also serves as the search key in webSearchFieldKey(), which compares member pointers.
    QString WebSearchForm::*value;
    const char* key;
};
// Only inputs the user types into are listed. Pickers and the truncate switch have no row, so both
// lookups return an empty string for them.
constexpr TypedField typedFields[] = {
    {WebSearchField::braveApiKey, &WebSearchForm::braveApiKey, "web_search_brave_api_key"},
    {WebSearchField::searxngUrl, &WebSearchForm::searxngUrl, "web_search_searxng_url"},
    {WebSearchField::maxResults, &WebSearchForm::maxResultsText, "web_search_max_results"},
    {WebSearchField::contentMaxChars, &WebSearchForm::contentMaxCharsText, "web_search_content_max_chars"},
};

// Called for fields that normalise() refused, which are the two numeric ones, and both have a row.
QString keyOf(WebSearchField field)
{
    for (const TypedField& typed : typedFields) {
        if (typed.field == field)
            return QString::fromLatin1(typed.key);
    }
    return {};
}

QString maxResultsInvalid()
{
    return localized("integrations.websearch.max_results_invalid", "Enter a whole number between 1 and 10.",
                     "Invalid web search numeric setting");
}

QString contentLimitInvalid()
{
    return localized("integrations.websearch.content_limit_invalid", "Enter a whole number greater than zero.",
                     "Invalid web search numeric setting");
}

// Accepts 1 to 10 after trimming: " 7 " gives 7, while "0" and "11" give nothing. Saving and the
// trial search share this check.
std::optional<qint64> resultCount(const QString& text)
{
    const std::optional<qint64> number = wholeNumber(trimmedBlanks(text));
    if (!number || *number < 1 || *number > 10)
        return std::nullopt;
    return number;
}

// The engine list split at its commas into trimmed, non-empty names.
QStringList engineNames(const QString& list)
{
    // Empty pieces vanish, so " brave,, yahoo " becomes "brave" and "yahoo". Duplicates and order
    // are kept.
    QStringList names;
    for (const QString& piece : list.split(QLatin1Char(',')))
        if (const QString name = trimmedBlanks(piece); !name.isEmpty())
            names.append(name);
    return names;
}

// Pickers, the switch and the engine list show the saved value again when
// their save fails; typed text stays for the next commit.
bool returnsOnFailure(WebSearchField field)
{
    return field == WebSearchField::provider || field == WebSearchField::ddgsBackends
           || field == WebSearchField::contentMode || field == WebSearchField::contentTruncate;
}

// `form` with `field` normalised in place; the message when it is not valid.
std::optional<QString> normalise(WebSearchField field, WebSearchForm& form)
{
    switch (field) {
    case WebSearchField::braveApiKey:
        form.braveApiKey = trimmedBlanks(form.braveApiKey);
        break;
    case WebSearchField::searxngUrl:
        form.searxngUrl = trimmedBlanks(form.searxngUrl);
        break;
    case WebSearchField::maxResults: {
        const std::optional<qint64> count = resultCount(form.maxResultsText);
        if (!count)
            return maxResultsInvalid();
        // Rewritten from the number, which lets webSearchPatch() convert the text again without a
        // check of its own.
        form.maxResultsText = QString::number(*count);
        break;
    }
    case WebSearchField::contentMaxChars: {
        const std::optional<qint64> limit = wholeNumber(trimmedBlanks(form.contentMaxCharsText));
        // There is a lower bound but no upper one here.
        if (!limit || *limit <= 0)
            return contentLimitInvalid();
        form.contentMaxCharsText = QString::number(*limit);
        break;
    }
    // Pickers, the switch and the engine list need no normalising and are always accepted.
    default:
        break;
    }
    return std::nullopt;
}

// The patch that sets `field` alone to its normalised value.
GlobalSettingsPatch webSearchPatch(WebSearchField field, const WebSearchForm& form)
{
    GlobalSettingsPatch patch;
    switch (field) {
    case WebSearchField::provider:
        patch.webSearchProvider = form.provider;
        break;
    case WebSearchField::braveApiKey:
        patch.webSearchBraveApiKey = form.braveApiKey;
        break;
    case WebSearchField::searxngUrl:
        patch.webSearchSearxngUrl = form.searxngUrl;
        break;
    case WebSearchField::ddgsBackends:
        patch.webSearchDdgsBackends = form.ddgsBackends;
        break;
    case WebSearchField::maxResults:
        patch.webSearchMaxResults = form.maxResultsText.toLongLong();
        break;
    case WebSearchField::contentMode:
        patch.webSearchContentMode = form.contentMode;
        break;
    case WebSearchField::contentTruncate:
        patch.webSearchContentTruncate = form.contentTruncate;
        break;
    case WebSearchField::contentMaxChars:
        patch.webSearchContentMaxChars = form.contentMaxCharsText.toLongLong();
        break;
    }
    return patch;
}

}

// Moves one field between forms, so a save can update it without disturbing edits to the others. A
// field without a case would leave `to` unchanged, and saveWebSearch() would then see nothing to
// send.
void IntegrationsScreenVM::copy(WebSearchField field, const WebSearchForm& from, WebSearchForm& to)
{
    switch (field) {
    case WebSearchField::provider:
        to.provider = from.provider;
        break;
    case WebSearchField::braveApiKey:
        to.braveApiKey = from.braveApiKey;
        break;
    case WebSearchField::searxngUrl:
        to.searxngUrl = from.searxngUrl;
        break;
    case WebSearchField::ddgsBackends:
        to.ddgsBackends = from.ddgsBackends;
        break;
    case WebSearchField::maxResults:
        to.maxResultsText = from.maxResultsText;
        break;
    case WebSearchField::contentMode:
        to.contentMode = from.contentMode;
        break;
    case WebSearchField::contentTruncate:
        to.contentTruncate = from.contentTruncate;
        break;
    case WebSearchField::contentMaxChars:
        to.contentMaxCharsText = from.contentMaxCharsText;
        break;
    }
}

// A trial result describes the form it was run with, so any change to the form discards it.
// Setting an equal form keeps the result and emits nothing.
void IntegrationsScreenVM::setWebSearch(const WebSearchForm& form)
{
    if (form == m_values.webSearch)
        return;
    m_values.webSearch = form;
    m_webSearchTestOK.reset();
    m_webSearchTestMessage.reset();
    emit changed();
}

// Outcome and message change together under one signal, so an observer does not see a new outcome
// beside an old message.
void IntegrationsScreenVM::setWebSearchTestResult(std::optional<bool> ok, const std::optional<QString>& message)
{
    if (ok == m_webSearchTestOK && message == m_webSearchTestMessage)
        return;
    m_webSearchTestOK = ok;
    m_webSearchTestMessage = message;
    emit changed();
}

const QStringList& IntegrationsScreenVM::ddgsBackends()
{
    // Built once and kept for the life of the program, which makes the returned reference valid
    // for callers to hold.
    static const QStringList engines {QStringLiteral("brave"),     QStringLiteral("duckduckgo"),
                                      QStringLiteral("grokipedia"), QStringLiteral("mojeek"),
                                      QStringLiteral("wikipedia"), QStringLiteral("yahoo"),
                                      QStringLiteral("yandex")};
    return engines;
}

bool IntegrationsScreenVM::ddgsBackendChecked(const QString& name) const
{
    // The comparison is exact and case-sensitive, on names already trimmed.
    return engineNames(m_values.webSearch.ddgsBackends).contains(name);
}

// Names outside ddgsBackends() stay in the list, since only `name` is touched.
void IntegrationsScreenVM::setDdgsBackend(const QString& name, bool selected)
{
    QStringList names = engineNames(m_values.webSearch.ddgsBackends);
    // Removing first clears duplicates and keeps a repeated selection from adding one. Selecting
    // "brave" in "brave,yahoo" therefore gives "yahoo,brave".
    names.removeAll(name);
    if (selected)
        names.append(name);
    editWebSearch(&WebSearchForm::ddgsBackends, names.join(QLatin1Char(',')));
}

// Members without a typed input give an empty string.
QString IntegrationsScreenVM::webSearchFieldKey(QString WebSearchForm::*member)
{
    for (const TypedField& typed : typedFields) {
        if (typed.value == member)
            return QString::fromLatin1(typed.key);
    }
    return {};
}

// Checks, sends and settles one field of the form. Different fields may be saved at the same time;
// a second save of the same field returns at once.
QCoro::Task<> IntegrationsScreenVM::saveWebSearch(WebSearchField field, VORNClient& client)
{
    if (m_savingWebSearchFields.contains(field))
        co_return;
    // A copy, so the shown text changes only after the server has accepted it.
    WebSearchForm normalised = m_values.webSearch;
    if (const std::optional<QString> invalid = normalise(field, normalised)) {
        refuse(*invalid, keyOf(field));
        co_return;
    }
    // The known form with just this field replaced. Comparing it with m_known.webSearch tells
    // whether this field changed, whatever unsaved edits the other fields hold.
    WebSearchForm mine = m_known.webSearch;
    copy(field, normalised, mine);
    if (mine == m_known.webSearch) {
        // The value matches the saved one, so an earlier complaint is dropped and no request is
        // made.
        setLastError(std::nullopt);
        co_return;
    }
    QPointer<IntegrationsScreenVM> self = this;
    m_savingWebSearchFields.insert(field);
    emit changed();
    std::optional<QString> failure;
    QString refused;
    // Declared outside the try block because the handler needs it to find which setting was
    // refused.
    const GlobalSettingsPatch patch = webSearchPatch(field, normalised);
    try {
        auto updating = client.updateGlobalSettings(patch);
        co_await updating;
    } catch (const std::exception& error) {
        // Kept in locals until the pointer has been checked, as this object may be gone when the
        // request fails.
        failure = vornDescription(error);
        refused = RefusedField::inRequest(RecordCoder::encodeValue(patch).toObject().keys(), vornDescription(error));
    }
    if (!self)
        co_return;
    // Read again after the await: other fields may have been edited meanwhile, and writing back
    // the form from before would undo them.
    WebSearchForm shown = m_values.webSearch;
    if (!failure) {
        // The known form is updated first and only for this field, so a parallel save of another
        // field keeps its own comparison base.
        copy(field, normalised, m_known.webSearch);
        copy(field, normalised, shown);
    } else if (returnsOnFailure(field)) {
        copy(field, m_known.webSearch, shown);
    }
    // If a typed field failed, the form is unchanged and this does nothing, so the rejected text
    // and a trial result both stay.
    setWebSearch(shown);
    // Follows the form update, so the message and the marked input refer to what is now shown.
    if (failure)
        refuse(*failure, refused);
    else
        setLastError(std::nullopt);
    // Removed last, which keeps the field marked as busy until its value and error are settled.
    m_savingWebSearchFields.remove(field);
    emit changed();
}

// Tries the form as it is shown, saved or not, and stores nothing in the settings. One trial runs
// at a time.
QCoro::Task<> IntegrationsScreenVM::testWebSearch(VORNClient& client)
{
    if (m_webSearchTesting)
        co_return;
    // The previous outcome disappears before the new check starts, so it cannot be taken for the
    // new one.
    setWebSearchTestResult(std::nullopt, std::nullopt);
    // A reference into m_values, used only up to the request below; after the await the form may
    // have changed.
    const WebSearchForm& form = m_values.webSearch;
    const std::optional<qint64> count = resultCount(form.maxResultsText);
    if (!count) {
        // Refused before the busy flag is set, so this early return has no flag to reset.
        setWebSearchTestResult(false, maxResultsInvalid());
        co_return;
    }
    WebSearchTestRequest request {form.provider, trimmedBlanks(form.braveApiKey), trimmedBlanks(form.searxngUrl),
                                  form.ddgsBackends, *count};
    QPointer<IntegrationsScreenVM> self = this;
    // Set before the first await, so that a second call made while the request runs returns at the
    // guard above.
    assign(m_webSearchTesting, true);
    bool ok = false;
    QString message;
    try {
        auto testing = client.testWebSearch(std::move(request));
        const WebSearchTestResponse reply = co_await testing;
        ok = reply.ok;
        if (ok) {
            // A successful reply without a result list counts as 0 results and is still shown as a
            // success.
            const qsizetype found = reply.results ? reply.results->size() : 0;
            message = localized("integrations.websearch.test_success", "Search OK: %1 results",
                                "Successful web search connectivity test; argument is result count")
                          .arg(found);
        } else {
            // The server's own message is preferred; the general text is used when the reply
            // carries no error.
            message = reply.error ? reply.error->message
                                  : localized("integrations.websearch.test_failed", "Search test failed",
                                              "Fallback error for a web search connectivity test");
        }
    } catch (const std::exception& error) {
        // Covers an exception raised while the message was being built, after `ok` had already
        // been taken from the reply.
        ok = false;
        message = vornDescription(error);
    }
    if (!self)
        co_return;
    setWebSearchTestResult(ok, message);
    // Reached after success and failure alike, which allows the next trial.
    assign(m_webSearchTesting, false);
}
