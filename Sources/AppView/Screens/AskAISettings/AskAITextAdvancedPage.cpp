/*
 * Builds the advanced controls from the stored preferences and keeps them in step with the store.
 * A change by the user goes from a control's callback through AskAIStore::update into one
 * preference field; a change signalled by the view model comes back through refresh, which sets
 * the switches, the popup and the tool rows again. The callbacks hold the store by reference, so
 * it has to outlive the page.
 */
#include "AppView/Screens/AskAISettings/AskAITextAdvancedPage.h"

#include "AppView/Screens/AskAISettings/AskAIToolRows.h"
#include "AppView/ViewModels/AskAISettings/AskAIScreenVM.h"
#include "AskAI/AskAIStore.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"

#include <QVBoxLayout>

namespace {

// The pointer to member picks the preference, so one helper serves the three switches: the value
// is read once for the starting state and written back inside an update. With
// &AskAIPrefs::defaultAutoCopy, turning the switch on sets p.defaultAutoCopy to true and leaves
// the other fields alone.
RowSwitch* boundSwitch(AskAIStore& store, bool AskAIPrefs::*member)
{
    return new RowSwitch(store.prefs().*member,
                         [&store, member](bool on) { store.update([&](AskAIPrefs& p) { p.*member = on; }); });
}

}

// The number is both the popup's option value and what newConversationAfter stores, so picking "5
// Minutes" stores 300.
QList<QPair<double, QString>> AskAITextAdvancedPage::newConversationChoices()
{
    return {{0, localized("askai.new_conversation.always", "Every Time")},
            {120, localized("askai.new_conversation.2m", "2 Minutes")},
            {300, localized("askai.new_conversation.5m", "5 Minutes")},
            {900, localized("askai.new_conversation.15m", "15 Minutes")}};
}

AskAITextAdvancedPage::AskAITextAdvancedPage(AskAIScreenVM& vm, QWidget* promptField, QWidget* parent)
    : QWidget(parent)
    , vm(vm)
{
    setObjectName(QStringLiteral("askai-text-advanced-page"));
    AskAIStore& store = vm.store();
    sendOnEnter = boundSwitch(store, &AskAIPrefs::sendOnEnter);
    thinking = boundSwitch(store, &AskAIPrefs::defaultAllowThinking);
    autoCopy = boundSwitch(store, &AskAIPrefs::defaultAutoCopy);
    QList<PopupOption> choices;
    for (const auto& [seconds, label] : newConversationChoices())
        choices.append({seconds, label});
    newConversation = new Popup(store.prefs().newConversationAfter, localized("askai.row.new_conversation",
                                                                              "Start New Conversation After"),
                                choices,
                                [&store](const QVariant& value) {
                                    store.update([&](AskAIPrefs& p) { p.newConversationAfter = value.toDouble(); });
                                },
                                130);

    // The Auto Copy row counts as the last of the group just when no prompt field follows;
    // otherwise the FreeRow added below carries that flag, so the group has one last row either
    // way.
    QList<QWidget*> rows{
        new Row(localized("askai.row.send_on_enter", "Send on Enter"),
                localized("askai.row.send_on_enter.sub",
                          "Enter sends the question and Shift+Enter adds a new line. Ctrl+Enter always sends."),
                std::nullopt, false, sendOnEnter),
        new Row(localized("askai.row.new_conversation", "Start New Conversation After"),
                localized("askai.row.new_conversation.sub",
                          "Reopening the bar sooner keeps the last conversation for follow-up questions."),
                std::nullopt, false, newConversation),
        new Row(localized("askai.row.thinking", "Thinking"),
                localized("askai.row.thinking.sub", "Off asks reasoning models to answer without a thinking pass."),
                std::nullopt, false, thinking),
        new Row(localized("askai.row.auto_copy", "Auto Copy"),
                localized("askai.row.auto_copy.sub", "Copy the answer to the clipboard when it finishes."), std::nullopt,
                promptField == nullptr, autoCopy),
    };
    if (promptField)
        rows.append(new FreeRow(true, 10, promptField));

    // Both functions go to the store at the time of the call, so the rows work on the current
    // tools and not on a copy taken here.
    AskAIToolRows::Binding binding{
        [&store] { return store.prefs().defaultTools; },
        [&store](const AskAIToolPrefs& tools) { store.update([&](AskAIPrefs& p) { p.defaultTools = tools; }); },
    };
    tools = new AskAIToolRows(vm.services(), binding,
                              AskAIScreenVM::defaultModelReadsImages(vm.visionModels(), store.prefs().defaultModel), true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ListGroup(rows));
    column->addSpacing(14);
    column->addWidget(new ListGroup({tools}));

    connect(&vm, &AskAIScreenVM::changed, this, &AskAITextAdvancedPage::refresh);
    refresh();
}

void AskAITextAdvancedPage::refresh()
{
    const AskAIPrefs& prefs = vm.prefs();
    sendOnEnter->setOn(prefs.sendOnEnter);
    thinking->setOn(prefs.defaultAllowThinking);
    autoCopy->setOn(prefs.defaultAutoCopy);
    newConversation->setSelection(prefs.newConversationAfter);
    // A different default model may or may not read images, so this is worked out again on each
    // refresh.
    tools->refresh(AskAIScreenVM::defaultModelReadsImages(vm.visionModels(), prefs.defaultModel));
}
