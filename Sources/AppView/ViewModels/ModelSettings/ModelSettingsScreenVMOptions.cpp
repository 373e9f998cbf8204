// The fixed option lists of the settings pickers and the number texts they hold.
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"

#include "AppView/Utils/SettingsNumberText.h"
#include "Shared/Localized.h"

#include <QLocale>

namespace {

// Builds the choices of the settings pickers, each pairing the text a setting holds with the label
// shown for it. Values stay plain, locale-free text such as "0.25", while labels are localized, so
// a change of language leaves the stored settings alone. An empty value stands for leaving the
// choice to the default or to detection. Most lists are fixed; the ANE fraction list is worked out
// from its presets and the text now held, so that a value outside the presets can still be shown
// as selected.
SettingsOption option(const char* value, const QString& label)
{
    return {QString::fromLatin1(value), label};
}

// Turns a fraction into a percentage in the user's locale, with trailing zeros cut: at two digits,
// 0.333 gives "33.30" and then "33.3%", and 0.5 gives "50.00" and then "50%".
QString percentLabel(double fraction, int maxFractionDigits)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString number = locale.toString(fraction * 100, 'f', maxFractionDigits);
    // Zeros are cut only behind a decimal point. Without this check a whole "50" would shrink to
    // "5".
    if (maxFractionDigits > 0 && number.contains(locale.decimalPoint())) {
        while (number.endsWith(locale.zeroDigit()))
            number.chop(1);
        // Once the zeros are gone a bare decimal point may be left, as in "50.", and it goes too.
        if (number.endsWith(locale.decimalPoint()))
            number.chop(locale.decimalPoint().size());
    }
    return number + locale.percent();
}

}

QString ModelSettingsScreenVM::formatPct(double value)
{
    return SettingsNumberText::formatPct(value);
}

QList<SettingsOption> ModelSettingsScreenVM::modelTypeOptions()
{
    // The empty value is sent as null by the save of the type override, which clears the override.
    return {option("", localized("settings.model_type.auto_detect", "Auto-detect")),
            option("llm", localized("settings.model_type.llm", "LLM")),
            option("vlm", localized("settings.model_type.vlm", "VLM")),
            option("embedding", localized("settings.model_type.embed", "Embedding")),
            option("reranker", localized("settings.model_type.rerank", "Reranker")),
            option("audio_stt", localized("settings.model_type.audio_stt", "Audio STT")),
            option("audio_tts", localized("settings.model_type.audio_tts", "Audio TTS")),
            option("audio_sts", localized("settings.model_type.audio_sts", "Audio STS")),
            option("decision", localized("settings.model_type.decision", "Decision"))};
}

QList<SettingsOption> ModelSettingsScreenVM::turboquantKvBitsOptions()
{
    return {option("2", localized("settings.turboquant.bits.2", "2-bit")),
            option("2.5", localized("settings.turboquant.bits.2_5", "2.5-bit")),
            option("3", localized("settings.turboquant.bits.3", "3-bit")),
            option("3.5", localized("settings.turboquant.bits.3_5", "3.5-bit")),
            option("4", localized("settings.turboquant.bits.4", "4-bit")),
            option("6", localized("settings.turboquant.bits.6", "6-bit")),
            option("8", localized("settings.turboquant.bits.8", "8-bit"))};
}

QList<SettingsOption> ModelSettingsScreenVM::specprefillKeepPctOptions()
{
    // The values are fractions although the labels speak of percentages: the 25% row holds "0.25".
    return {option("0.1", localized("settings.specprefill.keep.10", "10% — Aggressive (~5-7x, some quality loss)")),
            option("0.2", localized("settings.specprefill.keep.20", "20% — Balanced (~3x, recommended)")),
            option("0.25", localized("settings.specprefill.keep.25", "25% — Conservative+ (~2.5x)")),
            option("0.3", localized("settings.specprefill.keep.30", "30% — Conservative (~2.2x)")),
            option("0.4", localized("settings.specprefill.keep.40", "40% — Mild (~1.8x)")),
            option("0.5", localized("settings.specprefill.keep.50", "50% — Minimal (~1.5x)"))};
}

QList<SettingsOption> ModelSettingsScreenVM::dflashDraftQuantWeightBitsOptions()
{
    return {option("2", localized("settings.dflash.quant.weight.2", "2-bit")),
            option("4", localized("settings.dflash.quant.weight.4", "4-bit")),
            option("8", localized("settings.dflash.quant.weight.8", "8-bit"))};
}

QList<SettingsOption> ModelSettingsScreenVM::dflashDraftQuantGroupSizeOptions()
{
    return {option("", localized("settings.dflash.quant.group.default", "default",
                                 "The server's default group size")),
            option("32", QStringLiteral("32")), option("64", QStringLiteral("64")),
            option("128", QStringLiteral("128"))};
}

QList<SettingsOption> ModelSettingsScreenVM::mtpDepthOptions()
{
    QList<SettingsOption> options{option("", localized("settings.acceleration.mtp.depth.adaptive", "Model default",
                                                       "Keeps the model's own default maximum"))};
    // Gives the rows "3" to "8" behind the empty default. The value comes from QString::number, so
    // it keeps plain digits in any locale.
    for (int depth = 3; depth <= 8; ++depth)
        options.append({QString::number(depth),
                        localized("settings.acceleration.mtp.depth.option", "%1 tokens").arg(depth)});
    return options;
}

QList<SettingsOption> ModelSettingsScreenVM::dflashVerifyModeOptions()
{
    // The empty default and the explicit "adaptive" are separate rows because they are different
    // held values, even though the first label mentions the second.
    return {option("", localized("settings.dflash.verify_mode.default", "default (adaptive)")),
            option("adaptive", localized("settings.dflash.verify_mode.adaptive", "adaptive")),
            option("dflash", localized("settings.dflash.verify_mode.dflash", "dflash")),
            option("off", localized("settings.dflash.verify_mode.off", "off"))};
}

QList<SettingsOption> ModelSettingsScreenVM::aneFractionOptions(const QString& current, const QList<double>& presets)
{
    // Text that is empty or no finite number gives no value here, and the list is then just the
    // presets.
    const std::optional<double> currentValue = SettingsNumberText::finiteNumber(current);
    QList<SettingsOption> options;
    bool matched = false;
    for (double preset : presets) {
        const bool isCurrent = currentValue && *currentValue == preset;
        matched = matched || isCurrent;
        // A matching preset takes over the held text as its value, not its own shortest form. With
        // "0.50" held and a preset of 0.5, the row's value is "0.50", so a picker comparing texts
        // still finds its selection.
        options.append({isCurrent ? current : SettingsNumberText::shortestDecimal(preset), percentLabel(preset, 0)});
    }
    // A held number that equals no preset gets its own row at the top, with up to two decimals:
    // 0.333 is listed as "33.3%" above the presets.
    if (currentValue && !matched)
        options.prepend({current, percentLabel(*currentValue, 2)});
    return options;
}
