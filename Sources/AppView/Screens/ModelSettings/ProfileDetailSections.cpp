/*
 * Builds a settings summary once, in the constructor; nothing here updates it afterwards. The map
 * is checked group by group. A group that qualifies has its content made by meterRow, or by
 * capacityFigures or one of the chip methods together with stat or chipFlow, and handed to
 * addSection. That method appends to the column layout and records the title, and an empty title
 * list at the end is what brings up the placeholder. The figure and chip methods are static and
 * create no widgets, so the wording and on/off rules can be used without building the view.
 */
#include "AppView/Screens/ModelSettings/ProfileDetailSections.h"

#include "AppView/Screens/ModelSettings/ProfileFlagChip.h"
#include "AppView/Screens/ModelSettings/ProfileMeter.h"
#include "AppView/Utils/ProfileSettingsReaders.h"
#include "Shared/Localized.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"
#include "Widgets/FlowLayout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace ProfileSettingsReaders;

namespace {

// One possible meter. key and format are bare pointers, so what they point to must outlive the
// struct, as string literals do. format has to consume exactly one double, because ProfileMeter
// hands it to snprintf with its value.
struct MeterLine {
    QString label;
    const char* key;
    double min;
    double max;
    const char* format;
};

// Only presence counts, not the value: a map with just "top_k" is enough to open the sampling
// section. Whether a value is usable is decided later, entry by entry, by the typed readers.
bool hasAnyKey(const AnyCodable::Map& settings, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        if (settings.contains(QLatin1String(key)))
            return true;
    return false;
}

// The optional goes straight into the typed readers, so callers test once, on the reader's result,
// instead of checking the key first.
std::optional<AnyCodable> at(const AnyCodable::Map& settings, const char* key)
{
    return lookup(settings, QLatin1String(key));
}

// Meters appear in the order of lines, whatever the order in the map. The returned widget has no
// parent yet; addSection's layout adopts it.
QWidget* meterRow(const AnyCodable::Map& settings, const QList<MeterLine>& lines)
{
    auto* host = new QWidget;
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(18);
    // The equal stretch of 1 shares the width among the meters actually added, so two present keys
    // out of four get about half the row each rather than leaving gaps for the others.
    for (const MeterLine& line : lines)
        if (const std::optional<double> value = doubleOf(at(settings, line.key)))
            row->addWidget(new ProfileMeter(line.label, *value, line.min, line.max, line.format), 1, Qt::AlignTop);
    return host;
}

// A small caption above its value. The caller must put the returned widget into a layout, which
// then takes it over.
QWidget* stat(const QString& label, const QString& value)
{
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* title = new ThemeText(label.toUpper(), themeCapsFont(10.5, QFont::Black, 0.6), themeColor(&VORNTheme::textSecondary));
    title->setLines(ThemeText::Lines::single);
    auto* number = new ThemeText(value, themeFont(14, QFont::DemiBold, true), themeColor(&VORNTheme::text));
    number->setLines(ThemeText::Lines::single);
    column->addWidget(title);
    column->addWidget(number);
    return host;
}

// Chips that are off are laid out too, since an explicit "off" is also something the profile sets.
QWidget* chipFlow(const QList<ProfileDetailSections::Chip>& chips)
{
    auto* host = new QWidget;
    auto* flow = new FlowLayout(6, host);
    for (const ProfileDetailSections::Chip& chip : chips)
        flow->addWidget(new ProfileFlagChip(chip.label, chip.on));
    return host;
}

// Plain digits without group separators, independent of the locale: 32768 gives "32768". Figures
// that should be shortened go through fmtCtx instead.
QString number(qint64 value)
{
    return QString::number(value);
}

}

// The order of the checks below is the order on screen and in sectionTitles(). Each check names
// the keys that open a section, while the builders name the keys they read, so a new setting
// usually has to be added in both places.
ProfileDetailSections::ProfileDetailSections(const AnyCodable::Map& settings, QWidget* parent)
    : QWidget(parent)
{
    // Has to be installed before the first addSection, which finds the column through layout().
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    // The numbers are the ends of each bar. A top_k of 40 reads "40" and fills 40 / 100 = 0.4 of
    // its bar.
    if (hasAnyKey(settings, {"temperature", "top_p", "top_k", "min_p"}))
        addSection(localized("profile.detail.section.sampling", "Sampling", "Profile card section"),
                   meterRow(settings, {
                       {localized("profile.detail.sampling.temperature", "Temperature"), "temperature", 0, 2, "%.2f"},
                       {localized("profile.detail.sampling.top_p", "Top P"), "top_p", 0, 1, "%.2f"},
                       {localized("profile.detail.sampling.top_k", "Top K"), "top_k", 0, 100, "%.0f"},
                       {localized("profile.detail.sampling.min_p", "Min P"), "min_p", 0, 1, "%.2f"},
                   }));
    // These are the same four keys that capacityFigures reads.
    if (hasAnyKey(settings, {"model_type_override", "max_context_window", "max_tokens", "ttl_seconds"})) {
        auto* host = new QWidget;
        auto* row = new QHBoxLayout(host);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(18);
        for (const auto& [label, value] : capacityFigures(settings))
            row->addWidget(stat(label, value), 1, Qt::AlignTop);
        addSection(localized("profile.detail.section.capacity", "Capacity", "Profile card section"), host);
    }
    // Presence runs from -2 to 2, so 0 fills half the bar: (0 + 2) / 4 = 0.5. Repetition starts at
    // 0, where a value of 1 gives the same half.
    if (hasAnyKey(settings, {"repetition_penalty", "presence_penalty"}))
        addSection(localized("profile.detail.section.penalties", "Penalties", "Profile card section"),
                   meterRow(settings, {
                       {localized("profile.detail.penalty.repetition", "Repetition"), "repetition_penalty", 0, 2, "%.2f"},
                       {localized("profile.detail.penalty.presence", "Presence"), "presence_penalty", -2, 2, "%.2f"},
                   }));
    // thinking_budget_tokens is left out of this list because it only adds detail to the
    // thinking_budget_enabled chip; alone it opens no section.
    if (hasAnyKey(settings, {"enable_thinking", "thinking_budget_enabled", "max_tool_result_tokens", "gpu_power_limit_w",
                             "force_sampling", "is_pinned"}))
        addSection(localized("profile.detail.section.behavior", "Behavior", "Profile card section"),
                   chipFlow(behaviorChips(settings)));
    // dflash_draft_quant_enabled is not listed, as its chip appears only beside a dflash chip that
    // is on.
    if (hasAnyKey(settings, {"turboquant_kv_enabled", "dflash_enabled", "mtp_enabled", "specprefill_enabled",
                             "index_cache_freq", "vlm_mtp_enabled"}))
        addSection(localized("profile.detail.section.acceleration", "Acceleration", "Profile card section"),
                   chipFlow(accelerationChips(settings)));
    // Unlike the sections above, this one asks whether the values are empty, not whether the keys
    // are present, so a key with an empty value does not open it.
    if (!isEmptyValue(at(settings, "reasoning_parser")) || !isEmptyValue(at(settings, "chat_template_kwargs"))
        || !isEmptyValue(at(settings, "forced_ct_kwargs")))
        addSection(localized("profile.detail.section.templates", "Templates", "Profile card section"),
                   chipFlow(templateChips(settings)));

    // addSection is what fills titles, so an empty list means no check above succeeded. Stretches
    // on both sides keep the placeholder centred.
    if (titles.isEmpty()) {
        auto* placeholder = new ThemeText(localized("profile.detail.empty", "This profile doesn't override any settings.",
                                                    "Profile card without settings"),
                                          themeFont(12), themeColor(&VORNTheme::textTertiary));
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 10, 0, 10);
        line->addStretch(1);
        line->addWidget(placeholder);
        line->addStretch(1);
        column->addLayout(line);
    }
}

// Stores the title as given and upper-cases only the heading, so sectionTitles() keeps "Sampling"
// where the card shows "SAMPLING". Adding content to the layout makes it a child of this widget,
// which then owns it.
void ProfileDetailSections::addSection(const QString& title, QWidget* content)
{
    titles << title;
    auto* heading = new ThemeText(title.toUpper(), themeCapsFont(10, QFont::Black, 0.9), themeColor(&VORNTheme::textTertiary));
    heading->setLines(ThemeText::Lines::single);
    // The extra host exists for its bottom margin: 2 pixels on top of the column's spacing of 14
    // between heading and content.
    auto* headingHost = new QWidget;
    auto* headingLine = new QVBoxLayout(headingHost);
    headingLine->setContentsMargins(0, 0, 0, 2);
    headingLine->addWidget(heading);
    layout()->addWidget(headingHost);
    layout()->addWidget(content);
}

// Each figure depends on its own key alone, and the order is fixed here. A setting that yields no
// value adds nothing, so the list can be empty.
QList<std::pair<QString, QString>> ProfileDetailSections::capacityFigures(const AnyCodable::Map& settings)
{
    QList<std::pair<QString, QString>> figures;
    if (const std::optional<QString> type = trimmedTextOf(at(settings, "model_type_override")))
        figures.append({localized("profile.detail.capacity.type", "Type"), *type});
    // The context size is shortened by fmtCtx, which is why it is converted to double.
    if (const std::optional<qint64> context = intOf(at(settings, "max_context_window")))
        figures.append({localized("profile.detail.capacity.context", "Context"),
                        localized("profile.detail.capacity.tokens", "%1 tk", "A short token count").arg(fmtCtx(double(*context)))});
    // Kept in full digits, unlike the context size: 4096 becomes "4096 tk" with the English text.
    if (const std::optional<qint64> tokens = intOf(at(settings, "max_tokens")))
        figures.append({localized("profile.detail.capacity.max_tokens", "Max Tokens"),
                        localized("profile.detail.capacity.tokens.raw", "%1 tk", "A token count in digits").arg(number(*tokens))});
    // Zero has a meaning of its own and must not be treated like a missing key: 0 shows
    // "Persistent", 600 shows "600s", and no value shows no figure at all.
    if (const std::optional<qint64> ttl = intOf(at(settings, "ttl_seconds")))
        figures.append({localized("profile.detail.capacity.ttl", "TTL"),
                        *ttl == 0 ? localized("profile.detail.capacity.ttl.persistent", "Persistent", "Never unloaded when idle")
                                  : localized("profile.detail.capacity.ttl.seconds", "%1s", "Idle time-out in seconds").arg(number(*ttl))});
    return figures;
}

// Settings have three outcomes here: no usable value gives no chip, while true and false both give
// one, lit or quiet. Testing the optional and then its content keeps "not set" apart from "set to
// off".
QList<ProfileDetailSections::Chip> ProfileDetailSections::behaviorChips(const AnyCodable::Map& settings)
{
    QList<Chip> chips;
    if (const std::optional<bool> on = boolOf(at(settings, "enable_thinking")))
        chips.append({localized("profile.detail.behavior.thinking", "Thinking"), *on});
    // The token count appears only in the "on" label. If it is missing, 8192 stands in, so an
    // enabled budget still shows a number.
    if (const std::optional<bool> on = boolOf(at(settings, "thinking_budget_enabled"))) {
        const qint64 budget = intOf(at(settings, "thinking_budget_tokens")).value_or(8192);
        chips.append({*on ? localized("profile.detail.behavior.thinking_budget.on", "Budget · %1 tk").arg(fmtCtx(double(budget)))
                          : localized("profile.detail.behavior.thinking_budget.off", "Thinking budget"),
                      *on});
    }
    // The number decides only the state: 4096 gives a lit chip, 0 a quiet one, both with the same
    // label.
    if (const std::optional<qint64> limit = intOf(at(settings, "max_tool_result_tokens")))
        chips.append({localized("profile.detail.behavior.limit_tool_output", "Limit tool output"), *limit > 0});
    // Label and state use the same threshold and must change together: 150 gives a lit "GPU 150
    // W", while 0 gives a quiet "GPU power limit" without a number.
    if (const std::optional<qint64> watts = intOf(at(settings, "gpu_power_limit_w")))
        chips.append({*watts >= 1 ? localized("profile.detail.behavior.gpu_power_limit.on", "GPU %1 W").arg(number(*watts))
                                  : localized("profile.detail.behavior.gpu_power_limit.off", "GPU power limit"),
                      *watts >= 1});
    if (const std::optional<bool> on = boolOf(at(settings, "force_sampling")))
        chips.append({localized("profile.detail.behavior.force_sampling", "Force sampling"), *on});
    if (const std::optional<bool> on = boolOf(at(settings, "is_pinned")))
        chips.append({localized("profile.detail.behavior.pinned", "Pinned in memory"), *on});
    return chips;
}

// The label helpers for turboquant, dflash and specprefill also receive the map, so the text can
// draw on related settings; the on state comes from the one flag read here.
QList<ProfileDetailSections::Chip> ProfileDetailSections::accelerationChips(const AnyCodable::Map& settings)
{
    QList<Chip> chips;
    if (const std::optional<bool> on = boolOf(at(settings, "turboquant_kv_enabled")))
        chips.append({turboquantLabel(settings, *on), *on});
    if (const std::optional<bool> on = boolOf(at(settings, "dflash_enabled"))) {
        chips.append({dflashLabel(settings, *on), *on});
        // Comparing the optional with true is false for an empty one too, so a missing
        // quantisation flag adds no chip.
        if (*on && boolOf(at(settings, "dflash_draft_quant_enabled")) == true)
            chips.append({dflashQuantLabel(settings), true});
    }
    if (const std::optional<bool> on = boolOf(at(settings, "mtp_enabled")))
        chips.append({localized("profile.detail.acceleration.mtp", "Trellin MTP"), *on});
    if (const std::optional<bool> on = boolOf(at(settings, "vlm_mtp_enabled")))
        chips.append({localized("profile.detail.acceleration.vlm_mtp", "VLM MTP"), *on});
    if (const std::optional<bool> on = boolOf(at(settings, "specprefill_enabled")))
        chips.append({specprefillLabel(settings, *on), *on});
    // This setting has no quiet form: 4 gives a lit "every 4" chip, while 0 or a negative number
    // gives none.
    if (const std::optional<qint64> every = intOf(at(settings, "index_cache_freq")); every && *every >= 1)
        chips.append({localized("profile.detail.acceleration.index_cache", "IndexCache · every %1").arg(number(*every)), true});
    return chips;
}

// These chips are lit whenever they exist, because a parser name or a set of overrides has no off
// state. For the two kwargs settings only the number of entries is shown, not their content.
QList<ProfileDetailSections::Chip> ProfileDetailSections::templateChips(const AnyCodable::Map& settings)
{
    QList<Chip> chips;
    if (const std::optional<QString> parser = trimmedTextOf(at(settings, "reasoning_parser")))
        chips.append({localized("profile.detail.templates.reasoning_parser", "Reasoning · %1").arg(*parser), true});
    if (const std::optional<qint64> count = nonEmptyKwargCount(at(settings, "chat_template_kwargs")))
        chips.append({localized("profile.detail.templates.chat_template", "Chat template · overrides: %1").arg(number(*count)), true});
    if (const std::optional<qint64> count = nonEmptyKwargCount(at(settings, "forced_ct_kwargs")))
        chips.append({localized("profile.detail.templates.forced_ct", "Forced CT · keys: %1").arg(number(*count)), true});
    return chips;
}
