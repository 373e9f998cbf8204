// The Ask AI controller's handling of input between two questions: the prompt
// field's commands, the slash suggestions, attached images and copying.
#include "AskAI/AskAIController.h"

#include "AskAI/AskAIInput.h"
#include "AskAI/AskAIStore.h"
#include "AskAI/AskAISubmission.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QCoroTimer>

#include <algorithm>

void AskAIController::handle(AskAIInputCommand command)
{
    switch (command) {
    case AskAIInputCommand::submit:
        submit();
        return;
    case AskAIInputCommand::stop:
        m_conversation.stop();
        return;
    case AskAIInputCommand::newConversation:
        // The draft and the attachments stay for the new conversation.
        m_conversation.reset();
        setNotice(std::nullopt);
        return;
    case AskAIInputCommand::copyLastAnswer:
        copyLastAnswer();
        return;
    case AskAIInputCommand::escape:
        escape();
        return;
    case AskAIInputCommand::suggestionUp:
        moveSuggestion(-1);
        return;
    case AskAIInputCommand::suggestionDown:
        moveSuggestion(1);
        return;
    case AskAIInputCommand::acceptSuggestion:
        acceptSuggestion();
        return;
    }
}

// One press undoes one thing, in the order of the branches: with suggestions open during an
// answer, the first press closes the list, the second stops the answer and the third hides the
// panel.
void AskAIController::escape()
{
    if (!visibleSuggestions().isEmpty())
        setSuggestionState(m_selectedSuggestion, true);
    else if (m_conversation.isStreaming())
        m_conversation.stop();
    else if (m_panel)
        m_panel->hide(false);
}

// Worked out afresh from the draft and the presets on each call, so a row selected earlier may lie
// past the end of the next result. Code that uses the selected index has to wrap or clamp it.
QList<AskAIPreset> AskAIController::visibleSuggestions() const
{
    if (m_suggestionsDismissed)
        return {};
    QList<AskAIPreset> matches = AskAIInput::suggestions(m_draft, m_store.prefs().presets);
    if (matches.size() > maxSuggestions)
        matches.resize(maxSuggestions);
    return matches;
}

void AskAIController::setSuggestionState(int selected, bool dismissed)
{
    if (selected == m_selectedSuggestion && dismissed == m_suggestionsDismissed)
        return;
    m_selectedSuggestion = selected;
    m_suggestionsDismissed = dismissed;
    emit suggestionsChanged();
}

void AskAIController::moveSuggestion(int delta)
{
    const int count = int(visibleSuggestions().size());
    // An empty list must leave here, since the count is the divisor below. With 3 rows, going up
    // from row 0 gives -1 % 3 = -1, and (-1 + 3) % 3 = 2; the second remainder is needed because
    // C++ keeps the sign.
    if (count == 0)
        return;
    // Wraps from the last row to the first and back.
    setSuggestionState(((m_selectedSuggestion + delta) % count + count) % count, m_suggestionsDismissed);
}

void AskAIController::acceptSuggestion(std::optional<int> index)
{
    const QList<AskAIPreset> suggestions = visibleSuggestions();
    if (suggestions.isEmpty())
        return;
    // An explicit index wins over the selected row. The clamp covers a list that has shrunk since
    // the selection: row 4 with 2 matches left picks row 1. Its upper bound would be -1 for an
    // empty list, which is why that case returns first.
    const int chosen = std::clamp(index.value_or(m_selectedSuggestion), 0, int(suggestions.size()) - 1);
    // The whole draft is replaced, not completed: a preset with the command "fix" leaves "/fix "
    // with the space, ready for the question.
    setDraft(QLatin1Char('/') + suggestions[chosen].command + QLatin1Char(' '));
    if (m_panel)
        m_panel->focusPrompt();
}

std::optional<AskAIPendingTarget> AskAIController::pendingTarget() const
{
    return AskAISubmission::pendingTarget(m_draft, m_store.prefs(), {m_conversation.profile(), m_conversation.command()});
}

// Attachments -------------------------------------------------------------

bool AskAIController::attachImages(const QMimeData& mime)
{
    QList<AskAIImage::Source> sources = AskAIImage::sources(mime);
    // False tells the caller that there was no image here; a refused image below still returns
    // true, because the input was dealt with by showing the notice.
    if (sources.isEmpty())
        return false;
    setNotice(std::nullopt);
    const std::variant<QString, Notice> target = AskAISubmission::imageTargetModel(
        m_draft, m_store.prefs(), {m_conversation.profile(), m_conversation.command()});
    if (const Notice* refusal = std::get_if<Notice>(&target)) {
        setNotice(*refusal);
        return true;
    }
    // Counts batches, not images. It has to rise before the coroutine is called, which starts
    // running at once and lowers the count on its own way out.
    setLoadingAttachments(m_loadingAttachments + 1);
    prepareAttachments(std::move(sources), std::get<QString>(target));
    return true;
}

QCoro::Task<> AskAIController::prepareAttachments(QList<AskAIImage::Source> sources, QString model)
{
    // The controller may be destroyed while the coroutine is suspended, so this pointer is tested
    // after each wait before a member is touched. The parameters are taken by value for the same
    // reason: they must outlive the caller.
    QPointer<AskAIController> self = this;
    auto check = imageRefusal(model);
    const std::optional<Notice> refusal = co_await check;
    if (!self)
        co_return;
    if (refusal) {
        // A question that waited for these images is not sent without them.
        setNotice(refusal);
        // This also holds when another batch is still loading: it finds the flag cleared and does
        // not submit when it ends.
        m_submitAfterAttachments = false;
        setLoadingAttachments(m_loadingAttachments - 1);
        co_return;
    }
    for (const AskAIImage::Source& source : sources) {
        // Decoded and encoded on a worker thread, one image after the other.
        auto making = AskAIImage::make(source, attachmentPixels);
        std::optional<AskAIImage> image = co_await making;
        if (!self)
            co_return;
        if (!image)
            continue;  // not an image after all: skipped without a word
        // Tested after the wait and right before adding, so two batches prepared at the same time
        // cannot exceed the limit together. Images added so far stay, and leaving by break still
        // reaches the count below.
        if (m_attachments.size() >= maxAttachments) {
            setNotice(Notice::tooManyImages(maxAttachments));
            break;
        }
        setAttachments(m_attachments + QList<AskAIImage>{*image});
    }
    setLoadingAttachments(m_loadingAttachments - 1);
    // Only the last batch to end submits: with two running, the count goes from 2 to 1 without
    // effect, then to 0. The flag is cleared first, so that submit() starts without it.
    if (m_loadingAttachments == 0 && m_submitAfterAttachments) {
        m_submitAfterAttachments = false;
        submit();
    }
}

void AskAIController::setLoadingAttachments(int count)
{
    if (count == m_loadingAttachments)
        return;
    m_loadingAttachments = count;
    emit loadingAttachmentsChanged();
}

void AskAIController::removeAttachment(const QUuid& id)
{
    QList<AskAIImage> left = m_attachments;
    left.removeIf([&](const AskAIImage& image) { return image.id == id; });
    setAttachments(left);
}

// Copying -----------------------------------------------------------------

void AskAIController::copyLastAnswer()
{
    const std::optional<QString> answer = m_conversation.lastAnswer();
    if (!answer)
        return;
    const QString text = answer->trimmed();
    // The conversation skips empty replies but not those of white space only, so the trimmed text
    // needs its own test. The clipboard then keeps what it had.
    if (text.isEmpty())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    setShowsCopied(true);
    // Each copy gets a new token. If copy 5 follows copy 4, the timer of 4 finds 5 in the member
    // and leaves the confirmation alone.
    expireCopied(++m_copiedToken);
}

QCoro::Task<> AskAIController::expireCopied(int token)
{
    QPointer<AskAIController> self = this;
    // A precise timer on the monotonic clock: a changed wall clock does not
    // shorten it, and it never fires early as a coarse one may.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    // The timer has to run before it is awaited, as waiting for an inactive one returns at once.
    // It lives in the coroutine's frame and so survives the suspension.
    timer.start(copiedFor);
    auto timeout = qCoro(timer).waitForTimeout();
    co_await timeout;
    // A later copy keeps the confirmation for its own full time.
    if (self && self->m_copiedToken == token)
        self->setShowsCopied(false);
}

void AskAIController::setShowsCopied(bool shows)
{
    if (shows == m_showsCopied)
        return;
    m_showsCopied = shows;
    emit showsCopiedChanged();
}
