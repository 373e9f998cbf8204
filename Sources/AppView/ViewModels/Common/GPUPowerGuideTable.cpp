/*
 * Builds the texts of a fixed guide to GPU power limits, plus two notes that depend on the model
 * at hand. The header, rows, title and note take no input and hold no state, so each call builds
 * them afresh in the current wording. The two model notes return nothing when they do not apply,
 * so a caller can leave their space out.
 */
#include "AppView/ViewModels/Common/GPUPowerGuideTable.h"

#include "Shared/Localized.h"

namespace GPUPowerGuideTable {

Line header()
{
    return {localized("settings.gpu_power_guide.limit", "Limit", "Column of the GPU power guide"),
            localized("settings.gpu_power_guide.answer", "Answer speed", "Column of the GPU power guide"),
            localized("settings.gpu_power_guide.energy", "Energy per token", "Column of the GPU power guide"),
            localized("settings.gpu_power_guide.prompt", "Prompt speed", "Column of the GPU power guide")};
}

// Cells follow the column order of header(). The first row gives wattages, the others signed
// percentages. The last two rows carry what note() says about going below 5 W: energy goes from
// -49 ~ -52% to -47 ~ -52%, while answer speed drops from -36 ~ -48% to -67 ~ -78%. Change a row
// and the note's wording has to be checked with it.
QList<Line> lines()
{
    // Measured figures, shown as they stand.
    return {
        {localized("settings.gpu_power_guide.none", "No limit", "The GPU power guide's line without a limit"),
         QStringLiteral("GPU 23-26 W"), QStringLiteral("-"), QStringLiteral("GPU 67-76 W")},
        {QStringLiteral("30-40 W"), QStringLiteral("0%"), QStringLiteral("0%"), QStringLiteral("-14 ~ -30%")},
        {QStringLiteral("20 W"), QStringLiteral("-3 ~ -4%"), QStringLiteral("-11 ~ -12%"), QStringLiteral("-38 ~ -44%")},
        {QStringLiteral("15 W"), QStringLiteral("-6 ~ -7%"), QStringLiteral("-25 ~ -29%"), QStringLiteral("-49 ~ -53%")},
        {QStringLiteral("10 W"), QStringLiteral("-14 ~ -18%"), QStringLiteral("-37 ~ -43%"), QStringLiteral("-59 ~ -64%")},
        {QStringLiteral("5 W"), QStringLiteral("-36 ~ -48%"), QStringLiteral("-49 ~ -52%"), QStringLiteral("-75 ~ -78%")},
        {QStringLiteral("2 W"), QStringLiteral("-67 ~ -78%"), QStringLiteral("-47 ~ -52%"), QStringLiteral("-90 ~ -91%")},
    };
}

QString title()
{
    return localized("settings.gpu_power_guide.title", "Measured on one reference GPU (other GPUs differ)",
                     "Title of the GPU power guide");
}

QString note()
{
    return localized("settings.gpu_power_guide.note",
                     "30 W or more barely changes answer speed. Below 5 W, energy per token stops falling and answers "
                     "only get slower. The minimum is 2 W. Other requests and apps also slow down while the limit is "
                     "active. Benchmarks run without it.",
                     "Note under the GPU power guide");
}

std::optional<QString> unsupportedNote(const std::optional<ModelDTO>& model)
{
    // A server that does not report the field counts as unsupported, so the note shows then too;
    // without a model there is nothing to say.
    if (!model || model->gpuPowerLimitSupported.value_or(false))
        return std::nullopt;
    return localized("settings.gpu_power_guide.unsupported",
                     "The server cannot limit the GPU's power on this computer, so no limit is applied here.",
                     "The GPU power guide when the server reports the limit unsupported");
}

std::optional<QString> benchNotice(const std::optional<ModelDTO>& model)
{
    // The tests run from the outside in, so nothing absent is dereferenced. A limit of 0 or less
    // counts as none; 20 gives "This model's 20 W GPU power limit...".
    if (!model || !model->settings || !model->settings->gpuPowerLimitW || *model->settings->gpuPowerLimitW <= 0)
        return std::nullopt;
    return localized("bench.gpu_power_limit_note", "This model's %1 W GPU power limit does not apply to benchmarks.",
                     "Note on the benchmark screens; %1 is the model's limit in watts")
        .arg(*model->settings->gpuPowerLimitW);
}

}
