/*
 * Offers the document conversion settings as two switches, two numeric limits and a picker for the
 * PDF engine. The switches and the picker pass their choice on as soon as it is made, while a
 * limit is edited as it is typed and saved when the user leaves the field, presses Return or hides
 * the section. The changed signal runs refresh(), which copies the values back and disables the
 * controls whose save is still under way. The PDF picker is the one control that may be replaced
 * later, when its options change.
 */
#include "AppView/Screens/Integrations/IntegrationsMarkItDownSection.h"

#include "AppView/Screens/Integrations/IntegrationsCommitWatcher.h"
#include "AppView/ViewModels/Integrations/IntegrationsScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/TextInput.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Field = IntegrationsScreenVM::Field;
using V = IntegrationsScreenVM::Values;

// Compares values and labels in order. Giving both end iterators makes lists of different lengths
// unequal instead of reading past the shorter one.
bool sameOptions(const QList<PopupOption>& a, const QList<PopupOption>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const PopupOption& x, const PopupOption& y) {
        return x.value == y.value && x.label == y.label;
    });
}

}

IntegrationsMarkItDownSection::IntegrationsMarkItDownSection(IntegrationsScreenVM& vm, VORNClient& client,
                                                             QWidget* parent)
    : QWidget(parent)
    , vm(vm)
    , client(client)
{
    const V& values = vm.values();
    const QString enabledTitle = localized("integrations.markitdown.enabled", "Enable MarkItDown",
                                           "Row label for enabling MarkItDown");
    const QString exposeTitle = localized("integrations.markitdown.expose_model", "Show as model",
                                          "Row label for exposing MarkItDown in model lists");
    const QString sizeTitle = localized("integrations.markitdown.max_file_size", "Max file size",
                                        "Row label for the maximum MarkItDown file size");
    const QString filesTitle = localized("integrations.markitdown.max_files", "Max files per request",
                                         "Row label for the maximum MarkItDown files per request");
    const QString pdfTitle = localized("integrations.markitdown.pdf_processing_engine", "PDF processing engine",
                                       "Row label for the MarkItDown PDF processing engine");

    enabled = new RowSwitch(values.markitdownEnabled, [this](bool on) {
        this->vm.choose(Field::markitdownEnabled, &V::markitdownEnabled, on, this->client);
    });
    enabled->setAccessibleName(enabledTitle);
    // Shows the view model's computed visibility, not a plain stored value, and has its own method
    // for changes, so it does not go through choose like the switch above.
    expose = new RowSwitch(vm.markitdownModelVisible(), [this](bool on) {
        this->vm.chooseMarkitdownModelVisible(on, this->client);
    });
    expose->setAccessibleName(exposeTitle);

    // Builds a limit field. The member is what typing edits and the field is what a commit saves,
    // so each call must pass a pair that names the same setting.
    const auto limit = [this](const QString& title, const QString& text, std::optional<QString> suffix,
                              QString V::*member, Field field) {
        TextInput::Options options;
        options.titleKey = title;
        options.field = IntegrationsScreenVM::fieldKey(member);
        options.suffix = std::move(suffix);
        options.width = 90;
        auto* input = new TextInput(text, options, [this, member](const QString& typed) {
            this->vm.edit(member, typed);
        });
        // Commits by field alone: the text is already in the view model, because each edit was
        // passed on as it was typed.
        IntegrationsCommitWatcher::watch(input, [this, field] { this->vm.save(field, this->client); });
        return input;
    };
    maxFileSize = limit(sizeTitle, values.markitdownMaxFileSizeText, QStringLiteral("MB"),
                        &V::markitdownMaxFileSizeText, Field::markitdownMaxFileSize);
    maxFiles = limit(filesTitle, values.markitdownMaxFilesText, std::nullopt, &V::markitdownMaxFilesText,
                     Field::markitdownMaxFiles);

    // A holder for the PDF picker. The row keeps this box for good while refreshPdfEngine() swaps
    // the picker inside it.
    auto* pdfBox = new QWidget;
    pdfSlot = new QHBoxLayout(pdfBox);
    pdfSlot->setContentsMargins(0, 0, 0, 0);
    pdfRow = new Row(pdfTitle,
                     localized("integrations.markitdown.pdf_processing_engine.sub",
                               "Select whether PDF document requests are processed by MarkItDown itself or by an OCR "
                               "engine.",
                               "Sublabel for the MarkItDown PDF processing engine"),
                     vm.markitdownPdfWarning(), true, pdfBox);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SectionHeader(localized("integrations.section.markitdown", "MarkItDown",
                                                  "Section header for MarkItDown document conversion")));
    column->addWidget(new ListGroup({
        new Row(enabledTitle,
                localized("integrations.markitdown.enabled.sub",
                          "Preprocess supported file attachments before LLM requests.",
                          "Sublabel for enabling MarkItDown"),
                std::nullopt, false, enabled),
        new Row(exposeTitle,
                localized("integrations.markitdown.expose_model.sub",
                          "Expose MarkItDown in model lists for direct Markdown conversion requests.",
                          "Sublabel for exposing MarkItDown in model lists"),
                std::nullopt, false, expose),
        new Row(sizeTitle,
                localized("integrations.markitdown.max_file_size.sub",
                          "Reject larger document attachments before conversion.",
                          "Sublabel for the maximum MarkItDown file size"),
                std::nullopt, false, maxFileSize),
        new Row(filesTitle,
                localized("integrations.markitdown.max_files.sub", "Limit document attachments converted in one request.",
                          "Sublabel for the maximum MarkItDown files per request"),
                std::nullopt, false, maxFiles),
        pdfRow,
    }));
    // Also makes the PDF picker, which the constructor itself does not create, so the slot is
    // filled before the section is first shown.
    refresh();
    connect(&vm, &IntegrationsScreenVM::changed, this, &IntegrationsMarkItDownSection::refresh);
}

void IntegrationsMarkItDownSection::refresh()
{
    const V& values = vm.values();
    const QSet<Field>& saving = vm.savingMarkitdownFields();
    // The two switches are locked together: while either is being saved, neither can be changed.
    const bool switchSaving = saving.contains(Field::markitdownEnabled) || saving.contains(Field::markitdownExposeModel);
    enabled->setOn(values.markitdownEnabled);
    enabled->setEnabled(!switchSaving);
    expose->setOn(vm.markitdownModelVisible());
    // Showing the converter as a model makes sense only while it is enabled, so this switch also
    // needs the first one to be on.
    expose->setEnabled(values.markitdownEnabled && !switchSaving);
    // Does not lose text being typed, since each edit has already gone to this same value in the
    // view model.
    maxFileSize->setText(values.markitdownMaxFileSizeText);
    // Each limit is locked only by its own save, so the other one can still be edited meanwhile.
    maxFileSize->setEnabled(!saving.contains(Field::markitdownMaxFileSize));
    maxFiles->setText(values.markitdownMaxFilesText);
    maxFiles->setEnabled(!saving.contains(Field::markitdownMaxFiles));
    refreshPdfEngine();
    pdfRow->setWarning(vm.markitdownPdfWarning());
}

void IntegrationsMarkItDownSection::refreshPdfEngine()
{
    // The options follow the server's models; the picker is made anew when they change.
    const QList<PopupOption> options = vm.markitdownPdfOptions();
    if (!pdfEngine || !sameOptions(options, pdfOptions)) {
        // Remembered for the next comparison; otherwise every refresh would rebuild the picker.
        pdfOptions = options;
        if (pdfEngine) {
            pdfSlot->removeWidget(pdfEngine);
            // Deletion is deferred because a refresh may be running inside this picker's own
            // selection callback, where destroying it at once would pull it away from under the
            // call.
            pdfEngine->deleteLater();
        }
        pdfEngine = new Popup(vm.values().markitdownPdfProcessingEngine, QString(), options,
                              [this](const QVariant& value) {
                                  vm.choose(Field::markitdownPdfProcessingEngine, &V::markitdownPdfProcessingEngine,
                                            value.toString(), client);
                              },
                              220);
        pdfEngine->setAccessibleName(localized("integrations.markitdown.pdf_processing_engine",
                                               "PDF processing engine",
                                               "Row label for the MarkItDown PDF processing engine"));
        pdfSlot->addWidget(pdfEngine);
    }
    // Needed when the existing picker was kept, as its selection may have changed while its
    // options did not.
    pdfEngine->setSelection(vm.values().markitdownPdfProcessingEngine);
    pdfEngine->setEnabled(!vm.savingMarkitdownFields().contains(Field::markitdownPdfProcessingEngine));
}

// Saves the limit that has keyboard focus, if either has. At most one can, so a single save is
// enough, and with focus elsewhere nothing happens.
void IntegrationsMarkItDownSection::commitFocused()
{
    if (maxFileSize->field()->hasFocus())
        vm.save(Field::markitdownMaxFileSize, client);
    else if (maxFiles->field()->hasFocus())
        vm.save(Field::markitdownMaxFiles, client);
}

void IntegrationsMarkItDownSection::hideEvent(QHideEvent* event)
{
    // The base class handles the event first; then a limit that still has focus is saved, so that
    // leaving the screen in the middle of an edit does not leave the value unsaved.
    QWidget::hideEvent(event);
    commitFocused();
}
