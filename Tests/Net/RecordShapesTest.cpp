/*
 * Turns each record type into a list of short strings and compares that list with the entry of the
 * same name in record-shapes.json. shapeOf walks the declared fields of a record and joins each
 * wire key to a text that the TypeShape and FieldShape templates pick from the field's C++ type.
 * kRecords lists the types, and each entry runs as a test of its own. A last test goes the other
 * way and fails for a catalogue entry that has no type in the list, so a new record needs both a
 * catalogue entry and a line in kRecords.
 */
#include "Fixture.h"
#include "Net/DTO/ApplyOptimalRequest.h"
#include "Net/DTO/ApplyRecipeRequest.h"
#include "Net/DTO/ClearHotCacheResponse.h"
#include "Net/DTO/ClearSsdCacheResponse.h"
#include "Net/DTO/CreateSubKeyRequest.h"
#include "Net/DTO/CreateSubKeyResponse.h"
#include "Net/DTO/DeleteSubKeyRequest.h"
#include "Net/DTO/GenerationConfigDTO.h"
#include "Net/DTO/GlobalSettingsDTO.h"
#include "Net/DTO/GlobalSettingsPatch.h"
#include "Net/DTO/ListModelsResponse.h"
#include "Net/DTO/LoRAAdapterListResponse.h"
#include "Net/DTO/LogsDTO.h"
#include "Net/DTO/ModelSettingsPatch.h"
#include "Net/DTO/OptimalCandidatesDTO.h"
#include "Net/DTO/PrefillHelperCandidatesDTO.h"
#include "Net/DTO/PrefillLendingDTO.h"
#include "Net/DTO/RevealApiKeyResponse.h"
#include "Net/DTO/SettingsApplyResultDTO.h"
#include "Net/DTO/SetupApiKeyRequest.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/DTO/StatsDTO.h"
#include "Net/DTO/UpdateGlobalSettingsResponse.h"
#include "Net/DTO/UsageHistoryDTO.h"
#include "Net/DTO/WebSearchTestRequest.h"
#include "Net/DTO/WebSearchTestResponse.h"

#include <QJsonArray>

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Every record of the settings, model, statistics, log and key areas against a
// catalogue of the members the server sends and expects, in field order:
// "key:type" followed by "!" (required), "?" (optional) or "~" (sent as null
// to clear). A field left out, renamed, mistyped or made optional by mistake
// shows up here by name; a round trip through a record's own fixture cannot
// reveal it, since record and fixture would agree on the mistake.

namespace {

// Declared without a body on purpose of the check: a field type with no specialisation below stops
// the build instead of getting a wrong or empty text.
template<class T>
struct TypeShape;

template<> struct TypeShape<QString> { static QString text() { return "string"; } };
template<> struct TypeShape<bool> { static QString text() { return "boolean"; } };
template<> struct TypeShape<double> { static QString text() { return "number"; } };
template<> struct TypeShape<AnyCodable> { static QString text() { return "any"; } };

// qint32 and qint64 both read as "integer", so a change of width between them does not show up
// here. Unsigned types have no shape.
template<std::signed_integral T>
struct TypeShape<T> { static QString text() { return "integer"; } };

// A nested record is only called "object". Its own members are compared through its own entry in
// kRecords, not through the record that holds it.
template<Record T>
struct TypeShape<T> { static QString text() { return "object"; } };

// Containers nest by recursion: a QList<qint64> gives "[integer]" and a list of records gives
// "[object]".
template<class T>
struct TypeShape<QList<T>> { static QString text() { return '[' + TypeShape<T>::text() + ']'; } };

template<class T>
struct TypeShape<QMap<QString, T>> { static QString text() { return '{' + TypeShape<T>::text() + '}'; } };

// The general case marks a field as required. The two specialisations below are closer matches for
// optional and PatchField, so the wrapper turns into the mark and only the inner type is named:
// std::optional<QMap<QString, qint64>> gives "{integer}?".
template<class M>
struct FieldShape { static QString text() { return TypeShape<M>::text() + '!'; } };

template<class M>
struct FieldShape<std::optional<M>> { static QString text() { return TypeShape<M>::text() + '?'; } };

template<class M>
struct FieldShape<PatchField<M>> { static QString text() { return TypeShape<M>::text() + '~'; } };

// The argument serves only to deduce M, the type of the member; its value is never read.
template<class R, class M>
QString fieldShape(const RecordField<R, M>&)
{
    return FieldShape<M>::text();
}

using Shape = std::vector<std::string>; // printable by the test framework, unlike a QStringList

template<Record T>
Shape shapeOf()
{
    // The keys are matched to the fields by position, so wireKeys must list them in the same order
    // as vornFields() and have at least as many entries.
    const QList<QString>& keys = JsonCoding<T>::keys().wireKeys;
    Shape shape;
    // The fold over the comma operator visits the fields from left to right. The size of shape is
    // read before the new string is added, so it is the index of the current field: 0 for the
    // first, 1 for the second.
    std::apply(
        [&](const auto&... field) {
            (shape.push_back((keys.at(qsizetype(shape.size())) + ':' + fieldShape(field)).toStdString()), ...);
        },
        T::vornFields());
    return shape;
}

struct ShapeCase {
    const char* name;
    // A plain function pointer lets rows for different record types share one array; the shape is
    // built only when the test calls it.
    Shape (*shape)();
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a parameter. Without it,
// a failure would show the raw bytes of the struct.
void PrintTo(const ShapeCase& record, std::ostream* out)
{
    *out << record.name;
}

// #Type turns the type name into the catalogue key, so the entry in the JSON file must be spelled
// exactly like the C++ type.
#define VORN_SHAPE(Type) ShapeCase{#Type, &shapeOf<Type>}

// A type missing here but present in the catalogue fails the last test. A type missing from both
// goes unnoticed.
const ShapeCase kRecords[] = {
    VORN_SHAPE(ActiveModelDTO),
    VORN_SHAPE(ActiveModelsDTO),
    VORN_SHAPE(ApplyOptimalRequest),
    VORN_SHAPE(ApplyRecipeRequest),
    VORN_SHAPE(ClearHotCacheResponse),
    VORN_SHAPE(ClearSsdCacheResponse),
    VORN_SHAPE(CreateSubKeyRequest),
    VORN_SHAPE(CreateSubKeyResponse),
    VORN_SHAPE(DeleteSubKeyRequest),
    VORN_SHAPE(ExternalEngineOption),
    VORN_SHAPE(GenerationConfigDTO),
    VORN_SHAPE(GlobalSettingsAuthSettings),
    VORN_SHAPE(GlobalSettingsBrumoModel),
    VORN_SHAPE(GlobalSettingsBrumoStatus),
    VORN_SHAPE(GlobalSettingsCacheSettings),
    VORN_SHAPE(GlobalSettingsClaudeCodeSettings),
    VORN_SHAPE(GlobalSettingsDTO),
    VORN_SHAPE(GlobalSettingsExternalEnginesStatus),
    VORN_SHAPE(GlobalSettingsHuggingFaceDTO),
    VORN_SHAPE(GlobalSettingsIdleTimeoutSettings),
    VORN_SHAPE(GlobalSettingsIntegrationsSettings),
    VORN_SHAPE(GlobalSettingsMCPSettings),
    VORN_SHAPE(GlobalSettingsMemoryGuardTierPreview),
    VORN_SHAPE(GlobalSettingsMemorySettings),
    VORN_SHAPE(GlobalSettingsModelScopeDTO),
    VORN_SHAPE(GlobalSettingsModelSettings),
    VORN_SHAPE(GlobalSettingsNetworkDTO),
    VORN_SHAPE(GlobalSettingsPatch),
    VORN_SHAPE(GlobalSettingsSamplingDTO),
    VORN_SHAPE(GlobalSettingsSchedulerSettings),
    VORN_SHAPE(GlobalSettingsServerSettings),
    VORN_SHAPE(GlobalSettingsSystemInfo),
    VORN_SHAPE(GlobalSettingsUsageSettings),
    VORN_SHAPE(ListModelsResponse),
    VORN_SHAPE(LoRAAdapterDTO),
    VORN_SHAPE(LoRAAdapterListResponse),
    VORN_SHAPE(LogsDTO),
    VORN_SHAPE(ModelDTO),
    VORN_SHAPE(ModelSettingsDTO),
    VORN_SHAPE(ModelSettingsPatch),
    VORN_SHAPE(OptimalCandidateDTO),
    VORN_SHAPE(OptimalCandidatesDTO),
    VORN_SHAPE(PrefillHelperCandidatesDTO),
    VORN_SHAPE(PrefillHelperCopy),
    VORN_SHAPE(PrefillHelperDevice),
    VORN_SHAPE(PrefillHelperDeviceLending),
    VORN_SHAPE(PrefillHelperLastPrompt),
    VORN_SHAPE(PrefillHelperStatusDTO),
    VORN_SHAPE(PrefillLendingDTO),
    VORN_SHAPE(RevealApiKeyResponse),
    VORN_SHAPE(RuntimeCacheDTO),
    VORN_SHAPE(SettingsApplyResultDTO),
    VORN_SHAPE(SetupApiKeyRequest),
    VORN_SHAPE(SimpleStatusResponse),
    VORN_SHAPE(SkippedFeatureDTO),
    VORN_SHAPE(StatsDTO),
    VORN_SHAPE(SubKeyDTO),
    VORN_SHAPE(UpdateGlobalSettingsResponse),
    VORN_SHAPE(UsageDayDTO),
    VORN_SHAPE(UsageHistoryDTO),
    VORN_SHAPE(UsageTotalsDTO),
    VORN_SHAPE(WebSearchTestFailure),
    VORN_SHAPE(WebSearchTestRequest),
    VORN_SHAPE(WebSearchTestResponse),
    VORN_SHAPE(WebSearchTestResult),
};

QJsonObject catalogue()
{
    // The file is read on the first call and kept for the rest of the run. Returning a copy is
    // cheap because QJsonObject shares its data.
    static const QJsonObject shapes = fixtureObject("record-shapes.json");
    return shapes;
}

class RecordShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(RecordShapeTest, MatchesTheCatalogue)
{
    // value() gives an undefined value for an unknown name, which is not an array. The assertion
    // then reports the missing entry, where a comparison would show only an empty list.
    const QJsonValue expected = catalogue().value(QString::fromLatin1(GetParam().name));
    ASSERT_TRUE(expected.isArray()) << "no catalogue entry";
    Shape expectedShape;
    for (const QJsonValue& member : expected.toArray())
        expectedShape.push_back(member.toString().toStdString());
    // The vectors are compared element by element, so two fields in swapped order fail just as a
    // missing one does.
    EXPECT_EQ(GetParam().shape(), expectedShape);
}

INSTANTIATE_TEST_SUITE_P(Records, RecordShapeTest, testing::ValuesIn(kRecords), caseName<ShapeCase>);

TEST(RecordShapeTest, EveryCataloguedRecordIsChecked)
{
    QStringList checked;
    for (const ShapeCase& record : kRecords)
        checked.append(QString::fromLatin1(record.name));
    // EXPECT lets the loop go on, so one run names every entry that has no type in the list.
    for (const QString& name : catalogue().keys())
        EXPECT_TRUE(checked.contains(name)) << name.toStdString();
}

} // namespace
