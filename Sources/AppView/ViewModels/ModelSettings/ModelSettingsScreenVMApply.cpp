// Replacing a model's settings wholesale: reset to the server's defaults, the
// optimal settings of a benchmark run, or a pasted recipe; and the texts with
// which the apply sheet shows the result. The four flows share one busy flag.
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"

#include "AppView/Utils/SettingsNumberText.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsRequestOutcome.h"
#include "Net/DTO/ApplyOptimalRequest.h"
#include "Net/DTO/ApplyRecipeRequest.h"
#include "Net/VORNClient.h"
#include "Net/WebLink.h"
#include "Shared/CLocaleNumber.h"

#include <QPointer>

#include <utility>

namespace {

// A settings map as a pretty printer with sorted keys writes it: two spaces
// per level, " : " between key and value, "\/" for a slash, whole reals
// without their ".0".
class AppliedPrinter {
public:
    // Picks the text form by kind and comes back here for nested values. The depth is the level of
    // the line the value starts on: members go one level deeper, the closing bracket back at that
    // level. Each dereference relies on the kind having been matched first.
    QString print(const AnyCodable& value, int depth)
    {
        switch (value.kind()) {
        case AnyCodable::Kind::null:
            return QStringLiteral("null");
        case AnyCodable::Kind::boolean:
            return *value.boolValue() ? QStringLiteral("true") : QStringLiteral("false");
        case AnyCodable::Kind::integer:
            return QString::number(*value.integerValue());
        case AnyCodable::Kind::floating:
            return real(*value.floatValue());
        case AnyCodable::Kind::string:
            return quoted(*value.stringValue());
        case AnyCodable::Kind::array:
            return array(*value.arrayValue(), depth);
        // Leaves the switch so that the function ends in a return on the remaining path.
        case AnyCodable::Kind::map:
            break;
        }
        return map(*value.mapValue(), depth);
    }

    // Entry point for a whole settings map, and the step for nested ones. Keys come out in the
    // map's own iteration order; nothing is sorted here. At depth 0 a map with the one entry a = 1
    // gives three lines: {, then "a" : 1 indented by two spaces, then }.
    QString map(const AnyCodable::Map& members, int depth)
    {
        // Without this case, joining no lines would leave a blank line between the braces.
        if (members.isEmpty())
            return QStringLiteral("{}");
        QStringList lines;
        for (auto it = members.cbegin(); it != members.cend(); ++it)
            lines.append(indent(depth + 1) + quoted(it.key()) + QStringLiteral(" : ") + print(it.value(), depth + 1));
        // The opening brace gets no indent because the caller has already written the start of
        // that line; the closing brace begins a line of its own and needs one.
        return QStringLiteral("{\n") + lines.join(QStringLiteral(",\n")) + QLatin1Char('\n') + indent(depth)
            + QLatin1Char('}');
    }

private:
    QString array(const AnyCodable::Array& items, int depth)
    {
        if (items.isEmpty())
            return QStringLiteral("[]");
        QStringList lines;
        for (const AnyCodable& item : items)
            lines.append(indent(depth + 1) + print(item, depth + 1));
        return QStringLiteral("[\n") + lines.join(QStringLiteral(",\n")) + QLatin1Char('\n') + indent(depth)
            + QLatin1Char(']');
    }

    static QString indent(int depth) { return QString(depth * 2, QLatin1Char(' ')); }

    static QString real(double value)
    {
        QString text = SettingsNumberText::shortestDecimal(value);
        // Only a final ".0" goes: "2.0" becomes "2", while "0.05" stays as it is.
        if (text.endsWith(QLatin1String(".0")))
            text.chop(2);
        return text;
    }

    // Used for keys and string values alike. It walks UTF-16 units, so a character outside the
    // basic plane passes through as its two surrogates, unchanged.
    static QString quoted(const QString& text)
    {
        QString out = QStringLiteral("\"");
        for (const QChar c : text) {
            switch (c.unicode()) {
            case '"': out += QStringLiteral("\\\""); break;
            case '\\': out += QStringLiteral("\\\\"); break;
            case '/': out += QStringLiteral("\\/"); break;
            case '\n': out += QStringLiteral("\\n"); break;
            case '\r': out += QStringLiteral("\\r"); break;
            case '\t': out += QStringLiteral("\\t"); break;
            case '\b': out += QStringLiteral("\\b"); break;
            case '\f': out += QStringLiteral("\\f"); break;
            default:
                if (c.unicode() < 0x20)
                    out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
                else
                    out += c;
            }
        }
        return out + QLatin1Char('"');
    }
};

}

// The test and the set happen with no suspension between them, so on the main thread two calls
// cannot both get true. Whoever gets true must see the flag cleared at the end, or later flows
// stay blocked; finishApplyFlow and loadOptimalCandidates do that.
bool ModelSettingsScreenVM::beginApplyFlow()
{
    if (m_isApplyingSettings)
        return false;
    setIsApplyingSettings(true);
    return true;
}

QCoro::Task<> ModelSettingsScreenVM::resetDefaults(std::shared_ptr<VORNClient> client)
{
    if (!beginApplyFlow())
        co_return;
    // An autosave firing during the request could write the old working values over the reset
    // ones. If the request fails, finishApplyFlow makes the autosave due again.
    cancelPendingAutoSave();
    auto reset = outcomeOf(client->resetModelSettings(m_modelID));
    auto finish = finishApplyFlow(std::move(reset), std::nullopt, client);
    co_await finish;
}

// This flow only reads, so it leaves a pending autosave alone and needs no reload. It does not go
// through finishApplyFlow and therefore clears the busy flag itself.
QCoro::Task<> ModelSettingsScreenVM::loadOptimalCandidates(std::shared_ptr<VORNClient> client)
{
    if (!beginApplyFlow())
        co_return;
    setApplyError(std::nullopt);
    // Replaces the result of an earlier flow before the request goes out. If the request fails,
    // this outcome without a list stays, next to the error text.
    setApplyOutcome(SettingsApplyOutcome{SettingsApplyOutcome::Kind::optimalCandidates, std::nullopt, std::nullopt});
    QPointer<ModelSettingsScreenVM> self(this);
    auto list = outcomeOf(client->listOptimalCandidates(m_modelID));
    const auto outcome = co_await list;
    // The view model can be deleted while the request is under way, so no member may be touched
    // before this check. The busy flag went with the object.
    if (!self)
        co_return;
    if (outcome.ok())
        setApplyOutcome(SettingsApplyOutcome{SettingsApplyOutcome::Kind::optimalCandidates, outcome.reply, std::nullopt});
    else
        setApplyError(outcome.failureText());
    setIsApplyingSettings(false);
}

QCoro::Task<> ModelSettingsScreenVM::applyOptimalCandidate(QString benchmarkId, std::shared_ptr<VORNClient> client)
{
    if (!beginApplyFlow())
        co_return;
    // Drops the error of an earlier attempt, which would otherwise remain beside a new result.
    setApplyError(std::nullopt);
    cancelPendingAutoSave();
    auto apply = outcomeOf(client->applyOptimalCandidate(m_modelID, benchmarkId));
    auto finish = finishApplyFlow(std::move(apply), SettingsApplyOutcome::Kind::optimal, client);
    co_await finish;
}

QCoro::Task<> ModelSettingsScreenVM::applyRecipe(QString text, std::shared_ptr<VORNClient> client)
{
    const QString recipe = text.trimmed();
    // The order matters: a blank recipe must stop before beginApplyFlow sets the flag, since
    // nothing on this path would clear it again.
    if (recipe.isEmpty() || !beginApplyFlow())
        co_return;
    setApplyError(std::nullopt);
    cancelPendingAutoSave();
    auto apply = outcomeOf(client->applyRecipe(m_modelID, recipe));
    auto finish = finishApplyFlow(std::move(apply), SettingsApplyOutcome::Kind::recipe, client);
    co_await finish;
}

// Second half of the flows that write; the caller must already hold the busy flag.
QCoro::Task<> ModelSettingsScreenVM::finishApplyFlow(QCoro::Task<RequestOutcome<SettingsApplyResultDTO>> request,
                                                     std::optional<SettingsApplyOutcome::Kind> kind,
                                                     std::shared_ptr<VORNClient> client)
{
    QPointer<ModelSettingsScreenVM> self(this);
    const auto outcome = co_await request;
    if (!self)
        co_return;
    if (outcome.ok()) {
        // The result shows only once the screen behind the sheet shows the new values.
        auto reload = load(m_modelID, client, false);
        co_await reload;
        // The reload suspends as well, so the object has to be checked a second time.
        if (!self)
            co_return;
        // Since load does not fail, a problem during the reload does not hold back the result of
        // the apply itself.
        if (kind)
            setApplyOutcome(SettingsApplyOutcome{*kind, std::nullopt, outcome.reply});
    } else {
        if (kind)
            setApplyError(outcome.failureText());
        else
            setLastError(outcome.failureText());  // the reset has no sheet: the screen shows it
        refreshProfileDirty();  // the edits stay, and the autosave held for the flow is due again
    }
    // Cleared last, after success and failure alike, so no other flow can begin while the reload
    // is running.
    setIsApplyingSettings(false);
}

QStringList ModelSettingsScreenVM::summarizeSkipped(const std::optional<QList<SkippedFeatureDTO>>& skipped)
{
    QStringList lines;
    // A missing list counts as an empty one and gives no lines.
    for (const SkippedFeatureDTO& feature : skipped.value_or(QList<SkippedFeatureDTO>()))
        lines.append(feature.feature + QStringLiteral(": ") + feature.reason);
    return lines;
}

QString ModelSettingsScreenVM::appliedJSON(const std::optional<AnyCodable::Map>& applied)
{
    // A missing map and an empty one look the same to the reader.
    if (!applied || applied->isEmpty())
        return QStringLiteral("{}");
    return AppliedPrinter().map(*applied, 0);
}

// Absent values and empty texts are left out together with their separator, but a zero is a value
// and is shown. With only 64 for the memory and "4bit" for the quantization the line reads "64 GB
// · 4bit"; with nothing set it is empty.
QString ModelSettingsScreenVM::candidateStats(std::optional<double> pp, std::optional<double> tg,
                                              std::optional<qint64> memoryGb, const std::optional<QString>& quantization,
                                              const std::optional<QString>& vornVersion)
{
    QStringList parts;
    if (pp)
        parts.append(QStringLiteral("PP %1 tok/s").arg(cLocaleFixed(*pp, 1)));
    if (tg)
        parts.append(QStringLiteral("TG %1 tok/s").arg(cLocaleFixed(*tg, 1)));
    if (memoryGb)
        parts.append(QString::number(*memoryGb) + QStringLiteral(" GB"));
    if (quantization && !quantization->isEmpty())
        parts.append(*quantization);
    if (vornVersion && !vornVersion->isEmpty())
        parts.append(QStringLiteral("Vorn ") + *vornVersion);
    return parts.join(QStringLiteral(" · "));
}

std::optional<QUrl> ModelSettingsScreenVM::benchmarkSiteLink(const std::optional<QString>& address)
{
    // The addresses come from the server: only a web page may open, never a file or another program.
    return address ? openableWebLink(*address) : std::nullopt;
}
