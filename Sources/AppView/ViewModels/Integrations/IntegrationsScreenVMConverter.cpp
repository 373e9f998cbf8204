// The document converter's share of the Integrations screen's state: its
// model switch and the choice of the engine that reads PDF files.
#include "AppView/ViewModels/Integrations/IntegrationsScreenVM.h"

#include "Shared/Localized.h"

using Field = IntegrationsScreenVM::Field;
using Values = IntegrationsScreenVM::Values;

// An exposed model counts as visible only while the converter itself is on; the stored expose
// choice survives a switch-off.
bool IntegrationsScreenVM::markitdownModelVisible() const
{
    return m_values.markitdownEnabled && m_values.markitdownExposeModel;
}

// With the converter off nothing is edited, and a save asked for anyway ends in converterPatch(),
// which gives no patch for this field then.
void IntegrationsScreenVM::chooseMarkitdownModelVisible(bool visible, VORNClient& client)
{
    // Taken before the edit, which changes what markitdownModelVisible() returns; read later, it
    // would equal `visible` and no save would start.
    const bool old = markitdownModelVisible();
    if (m_values.markitdownEnabled)
        edit(&Values::markitdownExposeModel, visible);
    if (visible != old)
        save(Field::markitdownExposeModel, client);
}

// While m_availableModels is empty, any engine other than the built-in one counts as missing.
bool IntegrationsScreenVM::markitdownOcrModelMissing() const
{
    const QString& engine = m_values.markitdownPdfProcessingEngine;
    return engine != QLatin1String("markitdown") && !m_availableModels.contains(engine);
}

QList<PopupOption> IntegrationsScreenVM::markitdownPdfOptions() const
{
    QList<PopupOption> options {{QStringLiteral("markitdown"), QStringLiteral("MarkItDown")}};
    // The stored choice stays visible while the server does not list it.
    if (markitdownOcrModelMissing())
        options.append({m_values.markitdownPdfProcessingEngine, m_values.markitdownPdfProcessingEngine});
    // OCR ids come from the same listing as m_availableModels, so an engine found missing there is
    // not listed a second time here.
    for (const QString& id : m_markitdownOcrModels)
        options.append({id, id});
    return options;
}

// A missing OCR model gets both texts, its own first and the plain one on a new line, because
// MarkItDown's limits apply during the fallback. A listed model gets no warning.
std::optional<QString> IntegrationsScreenVM::markitdownPdfWarning() const
{
    const QString plain = localized("integrations.markitdown.pdf_processing_markitdown_warning",
                                    "Scanned or image-only PDFs will fail when MarkItDown is selected, and PDFs "
                                    "with tables may not be processed correctly.",
                                    "Warning when PDFs are processed by MarkItDown without OCR");
    if (m_values.markitdownPdfProcessingEngine == QLatin1String("markitdown"))
        return plain;
    if (markitdownOcrModelMissing())
        return localized("integrations.markitdown.pdf_processing_missing_model",
                         "The selected OCR model is unavailable. PDFs use MarkItDown until the model is available "
                         "again or you select another engine.",
                         "Warning when the configured PDF OCR model is unavailable")
               + QLatin1Char('\n') + plain;
    return std::nullopt;
}
