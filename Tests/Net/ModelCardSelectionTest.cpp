/*
 * Checks the records of a model card and the file selection built from them. One group decodes
 * fixtures or inline JSON, encodes them again and expects a broken reply to name its faulty field.
 * The other builds cards in code, makes a ModelCardFileSelection from them and asks which files
 * are chosen, how large they are and whether a download or update is offered. A selection is built
 * after its card has been filled in, and toggle() then changes the choice step by step, so the
 * order of the calls within a test matters.
 */
#include "Fixture.h"
#include "WireJson.h"

#include "Net/DTO/ModelCardFileSelection.h"

#include <gtest/gtest.h>

namespace {

// Decimal, not 1024-based. The qint64 type keeps products such as 100 * GB in 64 bits, since
// 100,000,000,000 does not fit a 32-bit int.
const qint64 GB = 1000LL * 1000 * 1000;

// Lets a case name just the flags it sets, as in {.local = true, .outdated = true}. Designated
// initializers must follow the declaration order, so reordering these fields breaks the callers.
struct Flags {
    bool required = false;
    bool preselected = false;
    bool local = false;
    bool outdated = false;
};

// Size and name are always given because the decoder demands both; group and mmproj stay absent
// unless a case passes them.
ModelCardFile file(const char* name, qint64 size, Flags flags = {}, std::optional<QString> group = {},
                   std::optional<QString> mmproj = {})
{
    ModelCardFile f;
    f.name = QString::fromLatin1(name);
    f.size = size;
    f.group = std::move(group);
    f.mmproj = std::move(mmproj);
    // Unset flags stay absent, as most servers send them.
    if (flags.required)
        f.required = true;
    if (flags.preselected)
        f.preselected = true;
    if (flags.local)
        f.local = true;
    if (flags.outdated)
        f.outdated = true;
    return f;
}

// Fills in nothing but the files. A test that needs free space, update names or an unsupported
// reason sets them on the result before it builds the selection.
ModelCardDTO card(QList<ModelCardFile> files)
{
    ModelCardDTO c;
    c.files = std::move(files);
    return c;
}

// Keeps the order of the list, so comparing the result also checks the order in which files are
// reported.
QStringList names(const QList<ModelCardFile>& files)
{
    QStringList result;
    for (const ModelCardFile& f : files)
        result.append(f.name);
    return result;
}

TEST(ModelCardRecords, SafetensorsCardDecodes)
{
    const auto c = RecordCoder::decode<ModelCardDTO>(readFixture("ModelCard/safetensors_card.json"));
    EXPECT_TRUE(c.hasReadme());
    EXPECT_EQ(c.pipelineTag, "text-generation");
    EXPECT_EQ(c.likes, 0);
    EXPECT_EQ(c.layout, "safetensors");
    ASSERT_EQ(c.fileList().size(), 4);
    EXPECT_EQ(c.fileList().at(0).size, 1200);
    EXPECT_FALSE(c.fileList().at(0).isLocal());
    EXPECT_EQ(c.fileList().at(1).group, "weights");
    EXPECT_EQ(c.tags, QList<QString>({"mlx", "text-generation"}));
    EXPECT_FALSE(c.isUnsupported());
    // Encoding and decoding again must give an equal record, which fails if a field is lost in
    // either direction.
    EXPECT_EQ(RecordCoder::decode<ModelCardDTO>(RecordCoder::encode(c)), c);

    const ModelCardFileSelection selection(c);
    EXPECT_EQ(names(selection.chosenFiles()),
              QStringList({"config.json", "model-00001-of-00002.safetensors", "model-00002-of-00002.safetensors"}));
    // The update covers one file, config.json, so its size is that file's 1200 bytes and not the
    // size of the three chosen files.
    EXPECT_EQ(selection.updateRequestNames(), QStringList({"config.json"}));
    EXPECT_EQ(selection.updateSize(), 1200);
}

TEST(ModelCardRecords, BlankReadmeAndMissingFilesMeanNone)
{
    const auto gguf = RecordCoder::decode<ModelCardDTO>(readFixture("ModelCard/gguf_card.json"));
    EXPECT_FALSE(gguf.hasReadme());
    EXPECT_FALSE(gguf.isUnsupported()); // an empty reason offers downloads as usual
    EXPECT_TRUE(ModelCardFileSelection(gguf).offersDownloads());

    // A reply without "files" and one with an empty list both give an empty fileList(), yet the
    // records compare unequal: absence is kept as a state of its own.
    const auto bare = RecordCoder::decode<ModelCardDTO>(QByteArray(R"({"model_card": ""})"));
    const auto empty = RecordCoder::decode<ModelCardDTO>(QByteArray(R"({"model_card": "", "files": []})"));
    EXPECT_TRUE(bare.fileList().isEmpty());
    EXPECT_TRUE(empty.fileList().isEmpty());
    EXPECT_NE(bare, empty);
}

TEST(ModelCardSelection, OpensWithPreselectedAndOutdatedNonLocalFiles)
{
    // Five files cover the combinations: preselected or outdated is enough to be chosen at the
    // start, local cancels either one, and a file without flags stays unchosen.
    const ModelCardFileSelection s(card({file("pre", 1, {.preselected = true}), file("old", 1, {.outdated = true}),
                                         file("preLocal", 1, {.preselected = true, .local = true}),
                                         file("oldLocal", 1, {.local = true, .outdated = true}), file("plain", 1)}));
    EXPECT_EQ(names(s.chosenFiles()), QStringList({"pre", "old"}));
}

TEST(ModelCardSelection, RequiredFilesCountUnlessLocal)
{
    // The sizes 5, 7 and 11 have distinct sums, so a chosen size of 5 shows that neither the local
    // file nor the plain one was counted.
    ModelCardFileSelection s(card({file("req", 5, {.required = true}), file("reqLocal", 7, {.required = true, .local = true}),
                                   file("x", 11)}));
    EXPECT_EQ(names(s.chosenFiles()), QStringList({"req"}));
    EXPECT_EQ(s.chosenSize(), 5);
    // Toggling a required file must not drop it, and toggling a local one must not add it, so the
    // choice is the same after both calls.
    s.toggle("req");
    s.toggle("reqLocal");
    EXPECT_EQ(names(s.chosenFiles()), QStringList({"req"}));
    EXPECT_TRUE(s.canDownloadChosen());
}

TEST(ModelCardSelection, GroupsChooseAndUnchooseTogetherSkippingLocalMembers)
{
    ModelCardFileSelection s(card({file("w1", 1, {}, "w"), file("w2", 1, {}, "w"), file("w3", 1, {.local = true}, "w"),
                                   file("other", 1)}));
    s.toggle("w1");
    EXPECT_EQ(names(s.chosenFiles()), QStringList({"w1", "w2"}));
    // The names are checked as well as the files, so a local member must be missing from the
    // choice itself and not merely from the file list.
    EXPECT_FALSE(s.chosenNames().contains("w3"));
    // The second toggle goes through another member than the first: whichever member is used, the
    // group changes as a whole.
    s.toggle("w2");
    EXPECT_TRUE(s.chosenFiles().isEmpty());
    EXPECT_FALSE(s.canDownloadChosen());
}

TEST(ModelCardSelection, ChoosingAModelFileBringsItsProjector)
{
    // Three kinds of projector reference: q4.gguf names a listed file, q8.gguf one that the card
    // does not list, and q2.gguf one that is already local.
    ModelCardFileSelection s(card({file("q4.gguf", 5, {}, {}, "mmproj.gguf"), file("q8.gguf", 9, {}, {}, "gone.gguf"),
                                   file("q2.gguf", 2, {}, {}, "mmLocal.gguf"), file("mmproj.gguf", 1),
                                   file("mmLocal.gguf", 1, {.local = true})}));
    s.toggle("q4.gguf");
    EXPECT_EQ(names(s.chosenFiles()), QStringList({"q4.gguf", "mmproj.gguf"}));
    // Unchoosing the model leaves its projector chosen; the link works in one direction.
    s.toggle("q4.gguf");
    EXPECT_EQ(names(s.chosenFiles()), QStringList({"mmproj.gguf"}));
    // Clears the leftover projector first, so that the last check shows just what q8.gguf and
    // q2.gguf bring: themselves and no projector.
    s.toggle("mmproj.gguf");
    s.toggle("q8.gguf");
    s.toggle("q2.gguf");
    EXPECT_EQ(names(s.chosenFiles()), QStringList({"q8.gguf", "q2.gguf"}));
}

// The first three values go into the card, where nullopt means the server sent no figure; the four
// booleans are the answers expected from the selection.
struct SpaceCase {
    const char* name;
    std::optional<qint64> diskFree;
    std::optional<qint64> downloadAllSize;
    std::optional<QList<QString>> updateFiles;
    bool warning;
    bool canAll;
    bool canChosen;
    bool canUpdate;
};

class SpaceCheckTest : public testing::TestWithParam<SpaceCase> {};

// Chosen: a (6 GB); b (3 GB) and c (5 GB) unchosen.
TEST_P(SpaceCheckTest, HoldsBackWhatDoesNotFit)
{
    const SpaceCase& c = GetParam();
    ModelCardDTO dto = card({file("a", 6 * GB, {.preselected = true}), file("b", 3 * GB), file("c", 5 * GB)});
    dto.diskFree = c.diskFree;
    dto.downloadAllSize = c.downloadAllSize;
    dto.updateFiles = c.updateFiles;
    // Built last, because the figures set above must be in the card when the selection receives
    // it.
    const ModelCardFileSelection s(dto);
    EXPECT_EQ(s.spaceWarning(), c.warning);
    EXPECT_EQ(s.canDownloadAll(), c.canAll);
    EXPECT_EQ(s.canDownloadChosen(), c.canChosen);
    EXPECT_EQ(s.canUpdate(), c.canUpdate);
}

// Free space that is absent, zero or negative holds nothing back. In AllTooBigChosenFits 12 GB
// exceed 10 GB free, but the chosen 6 GB fit, so there is no warning. In UpdateOfTwoFilesDecides b
// and c need 3 + 5 = 8 GB with 7 GB free, which blocks the update and warns although the chosen 6
// GB fit; with 9 GB free the same update passes. An all-files size of 0 or none does not block
// downloading everything.
INSTANTIATE_TEST_SUITE_P(Cases, SpaceCheckTest, testing::Values(
    SpaceCase{"NoFigure", std::nullopt, 100 * GB, QList<QString>{"a"}, false, true, true, true},
    SpaceCase{"ZeroFree", 0, 100 * GB, std::nullopt, false, true, true, false},
    SpaceCase{"NegativeFree", -5, 100 * GB, std::nullopt, false, true, true, false},
    SpaceCase{"AllTooBigChosenFits", 10 * GB, 12 * GB, std::nullopt, false, false, true, false},
    SpaceCase{"NoAllSizeGiven", 1 * GB, 0, std::nullopt, true, true, false, false},
    SpaceCase{"UpdateOfTwoFilesDecides", 7 * GB, std::nullopt, QList<QString>{"b", "c", "unlisted"}, true, true, true,
              false},
    SpaceCase{"UpdateFits", 9 * GB, std::nullopt, QList<QString>{"b", "c"}, false, true, true, true}),
    [](const testing::TestParamInfo<SpaceCase>& info) { return std::string(info.param.name); });

TEST(ModelCardSelection, UpdateSendsEveryNameSorted)
{
    ModelCardDTO dto = card({file("b", 3), file("a", 4)});
    // One name is not on the card and one comes twice. The files follow the card's order (b, a),
    // while the request is sorted, free of duplicates and keeps the unlisted name.
    dto.updateFiles = QList<QString>({"z-unlisted", "b", "a", "b"});
    const ModelCardFileSelection s(dto);
    EXPECT_EQ(names(s.updateFiles()), QStringList({"b", "a"}));
    EXPECT_EQ(s.updateSize(), 7); // a name given twice counts its file once
    EXPECT_EQ(s.updateRequestNames(), QStringList({"a", "b", "z-unlisted"}));
}

TEST(ModelCardSelection, UnsupportedModelOffersNoDownload)
{
    // The required file and the update name would otherwise allow a download and an update, so the
    // reason alone turns them off.
    ModelCardDTO dto = card({file("a", 1, {.required = true})});
    dto.unsupportedReason = QStringLiteral("This architecture is not supported.");
    dto.updateFiles = QList<QString>({"a"});
    const ModelCardFileSelection s(dto);
    EXPECT_FALSE(s.offersDownloads());
    EXPECT_FALSE(s.canDownloadAll());
    EXPECT_FALSE(s.canDownloadChosen());
    EXPECT_FALSE(s.canUpdate());
}

class ModelCardMalformedTest : public testing::TestWithParam<MalformedReply> {};

TEST_P(ModelCardMalformedTest, FailsNamingTheField)
{
    EXPECT_EQ(failurePath(GetParam().decode, GetParam().json), GetParam().path);
}

// The path counts list entries from zero: in FileWithoutSize the first file is complete, so the
// failure is reported at files[1]. A size of 1.5 fails instead of being rounded.
INSTANTIATE_TEST_SUITE_P(Replies, ModelCardMalformedTest, testing::Values(
    MalformedReply{"NoModelCard", decodeAs<ModelCardDTO>(), R"({"files": []})", "model_card"},
    MalformedReply{"FileWithoutName", decodeAs<ModelCardDTO>(), R"({"model_card": "", "files": [{"size": 1}]})",
                   "files[0].name"},
    MalformedReply{"FileWithoutSize", decodeAs<ModelCardDTO>(),
                   R"({"model_card": "", "files": [{"name": "a", "size": 1}, {"name": "b"}]})", "files[1].size"},
    MalformedReply{"FractionalSize", decodeAs<ModelCardDTO>(),
                   R"({"model_card": "", "files": [{"name": "a", "size": 1.5}]})", "files[0].size"}),
    [](const testing::TestParamInfo<MalformedReply>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Sizes come from the server; a total of absurd figures stays at the largest
// value instead of wrapping into a small one that would pass the space check.
TEST(ModelCardSelectionSums, SaturateInsteadOfOverflowing)
{
    // Two such sizes already pass the maximum. Wrapping would give -22 after two files and -17
    // after the third, which would seem to fit into 100 GB. The small third file checks that a
    // saturated total stays put when more is added.
    const qint64 huge = std::numeric_limits<qint64>::max() - 10;
    ModelCardDTO absurd = card({file("a.safetensors", huge, {.required = true}),
                                file("b.safetensors", huge, {.required = true}),
                                file("c.safetensors", 5, {.required = true})});
    // Must be above zero, since a figure of zero or less would switch the space check off.
    absurd.diskFree = 100 * GB;
    const ModelCardFileSelection selection(absurd);
    EXPECT_EQ(selection.chosenSize(), std::numeric_limits<qint64>::max());
    EXPECT_TRUE(selection.spaceWarning());
    EXPECT_FALSE(selection.canDownloadChosen());
}

} // namespace
