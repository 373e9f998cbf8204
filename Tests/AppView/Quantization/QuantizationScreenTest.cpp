// The Quantization screen over the development server: the form follows the
// chosen source model, the estimate strip and its refreshes, a started job
// from the queue to its upload action, and the task rows' texts; rendered
// light and dark at 1x and 2x for review.
#include "AppView/AppViewFixture.h"

#include "AppView/Screens/Common/CapsuleText.h"
#include "AppView/Screens/Quantization/QuantizationAdvancedSection.h"
#include "AppView/Screens/Quantization/QuantizationEnhancedSection.h"
#include "AppView/Screens/Quantization/QuantizationEstimateStrip.h"
#include "AppView/Screens/Quantization/QuantizationScreen.h"
#include "AppView/Screens/Quantization/QuantizationSourceSection.h"
#include "AppView/Screens/Quantization/QuantizationTaskParts.h"
#include "AppView/Quantization/QuantizationTaskSamples.h"
#include "AppView/Screens/Common/BenchDisclosure.h"
#include "AppView/Screens/Quantization/QuantizationAboutCard.h"
#include "AppView/Screens/Quantization/QuantizationPickerSlot.h"
#include "AppView/Screens/Quantization/UploadSheet.h"
#include "Theme/Components/MessageBanner.h"
#include "Theme/Components/ProgressBar.h"
#include "Theme/Components/TextInput.h"
#include "Net/VORNClient.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TestFiles.h"
#include "Theme/Appearance.h"
#include "Theme/Components/HintLine.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"

#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QVBoxLayout>

#include "AppView/ScreenRender.h"
#include "AppView/SublabelLines.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The name goes into the file name of each rendered image, so light and dark runs write separate
// pictures instead of overwriting one another.
const Look screenLooks[] = {{"light", Appearance::Scheme::light, false}, {"dark", Appearance::Scheme::dark, false}};

// The polling and debounce intervals are milliseconds so that the waits end quickly. successClear
// goes the other way: at 60 s it outlasts the 20 s allowed for a job, so the success banner is
// still up when the queue test looks for it.
QuantizationScreenVM::Timing shortTiming()
{
    return {.activePoll = 40ms, .idlePoll = 150ms, .estimateDebounce = 60ms, .successClear = 60s};
}

// Stands in for the keychain with two coroutines. The read yields a default Reading, and the write
// reports success without keeping the token, so a token typed in one test cannot turn up in
// another.
QuantizationScreenVM::TokenStore noTokens()
{
    return {[]() -> QCoro::Task<Keychain::Reading> { co_return Keychain::Reading{}; },
            [](QString, QuantizationScreenVM::TokenStore::LateOutcome) -> QCoro::Task<Keychain::WriteResult> {
                co_return Keychain::WriteResult::stored;
            }};
}

// Chooses the entry with `value`, as a click in the menu does.
void choose(Popup* popup, const QVariant& value)
{
    // findData gives -1 when no entry holds the value. The assertion then leaves only this helper,
    // before an index is set; the calling test goes on to its next line.
    const int index = popup->findData(value);
    ASSERT_GE(index, 0) << value.toString().toStdString();
    // A combo box does not count a programmatic index change as a user's choice, so activated is
    // emitted by hand after the index is set. Without it, code listening for the user's choice
    // would not run.
    popup->setCurrentIndex(index);
    emit popup->activated(index);
}

// Reads the entry texts in menu order, so tests can address a level or model by its position.
QStringList labels(const Popup* popup)
{
    QStringList found;
    for (int i = 0; i < popup->count(); ++i)
        found << popup->itemText(i);
    return found;
}

// The sheet as it opened over its window: no taller than that window less
// its margins, rendered at that size, every visible row whole in the scrolled
// content, and scrolling only when the content does not fit.
void expectFitsItsWindow(UploadSheet& sheet, bool scrolls)
{
    // Taken from the parent's window and not from the sheet, because the limit depends on what the
    // sheet lies over. A 600 pixel window allows 560, and a 1000 pixel one allows 960.
    const int windowHeight = sheet.parentWidget()->window()->height();
    SCOPED_TRACE(windowHeight);
    // Pending layout work has to run first, or the size read next could be one from before the
    // layout settled.
    QCoreApplication::processEvents();
    const QSize opened = sheet.size();
    EXPECT_LE(opened.height(), windowHeight - 40);
    for (const Look& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        renderScreen(sheet, opened,
                     QStringLiteral("quantization-upload-%1-%2").arg(windowHeight).arg(QString::fromLatin1(look.name)));
    }
    EXPECT_EQ(sheet.size(), opened) << "rendered at the size it opened";
    expectSublabelsShowTheirLines(sheet, "Upload sheet");
    QWidget* content = sheet.scrollArea()->widget();
    const QScrollBar* bar = sheet.scrollArea()->verticalScrollBar();
    const int contentHeight = content->heightForWidth(content->width());
    // The scroll range must be exactly the part of the content that does not fit. Content 700 high
    // in a viewport of 450 gives 250, and content 300 high gives 0, not -150.
    EXPECT_EQ(bar->maximum(), std::max(0, contentHeight - sheet.scrollArea()->viewport()->height()));
    if (scrolls)
        EXPECT_GT(bar->maximum(), 0) << "the rest scrolls inside a short window";
    else
        EXPECT_EQ(bar->maximum(), 0) << "nothing hidden over a tall window";
    for (const Row* row : content->findChildren<Row*>()) {
        // Rows hidden by the current choices, such as the notice row after a README is picked,
        // take no space and have no position worth checking.
        if (!row->isVisibleTo(content))
            continue;
        // QRect's bottom is top plus height minus one: a row at 100 that is 40 high has its bottom
        // at 139. A row ending flush with the content therefore passes.
        const QRect inContent(row->mapTo(content, QPoint(0, 0)), row->size());
        EXPECT_LE(inContent.bottom(), content->height()) << row->labelText()->text().toStdString() << " is cut off";
        // Lying inside the content is not enough, since a layout short of space can also squeeze a
        // row. This catches a row pressed below its own minimum height.
        EXPECT_GE(row->height(), row->minimumSizeHint().height()) << row->labelText()->text().toStdString();
    }
}

class QuantizationScreenTest : public ::testing::Test {
protected:
    // Points the client at the test's own server before a screen exists, so the first model
    // request already goes there.
    QuantizationScreenTest()
    {
        app.services->client().setHost(QStringLiteral("127.0.0.1"));
        app.services->client().setPort(server.port());
    }

    // Lays out a model folder as the server finds it on disk and returns its path, which is also
    // the value of its entry in the source picker. The weights file is only resized to the wanted
    // length (1048576 bytes by default), since its size matters here and its contents do not. Call
    // it before shownScreen() when the picker must list the model.
    QString addModel(const QString& name, const QByteArray& config, qint64 bytes = 1 << 20)
    {
        const QString folder = server.basePath() + QStringLiteral("/models/") + name;
        TestFiles::writeText(folder + QStringLiteral("/config.json"), config);
        QFile weights(folder + QStringLiteral("/model.safetensors"));
        EXPECT_TRUE(weights.open(QIODevice::WriteOnly) && weights.resize(bytes));
        return folder;
    }

    // Counts over the server's whole request log, so the number only has meaning as a difference:
    // take it before an action and compare afterwards. Each comparison adds 0 or 1.
    qsizetype estimateRequests()
    {
        qsizetype count = 0;
        for (const QJsonValue& value : server.requests())
            count += value.toObject().value(QStringLiteral("path")).toString() == QStringLiteral("/admin/api/zq/estimate");
        return count;
    }

    // Quantizes a model of its own to the end, as the first task of `vm`.
    void finishJob(QuantizationScreenVM& vm)
    {
        // The path is set directly on the view model, not through the picker, because the model is
        // created after the screen has already loaded its list.
        vm.setSelectedModelPath(addModel(QStringLiteral("Base"), R"({"model_type": "qwen3"})"));
        vm.startQuantization(&app.services->client());
        // The emptiness test comes first because at(0) on an empty list is an error, and the list
        // stays empty until the job has been accepted. A timeout here ends only this helper, which
        // is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(waitUntil([&] {
            return !vm.tasks().isEmpty() && vm.tasks().at(0).statusValue() == ZQTaskDTO::Status::completed;
        }, 20s));
    }

    // Returns once the model list has loaded, so pickers and counts can be read at once. The wait
    // uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. The
    // screen refers to the fixture's services, so the test must let go of it before the fixture
    // ends, as a local variable does.
    std::unique_ptr<QuantizationScreen> shownScreen()
    {
        auto screen = std::make_unique<QuantizationScreen>(*app.services, shortTiming(), noTokens());
        screen->resize(760, 1000);
        screen->show();
        EXPECT_TRUE(waitUntil([&] { return screen->viewModel().modelsLoaded(); }));
        return screen;
    }

    // Declared before app on purpose. Members are built in this order and destroyed in reverse, so
    // the server is running when the constructor asks for its port and is still there while the
    // app shuts down.
    DevServer server{{.env = {{QStringLiteral("VORN_DEV_WORK_SPEED"), QStringLiteral("40")}}}};
    AppViewFixture app;
};

}

TEST_F(QuantizationScreenTest, TheFormFollowsTheChosenSourceModel)
{
    // Each config carries the keys that switch form rows on or off: this one has a vision part and
    // an MTP layer, the next has experts and neither of those.
    const QString vlm = addModel(QStringLiteral("Vision-Base"),
                                 R"({"model_type": "qwen3", "vision_config": {}, "num_nextn_predict_layers": 1})");
    const QString engram = addModel(QStringLiteral("Engram-Base"), R"({"model_type": "deepseek_v41", "num_experts": 8})");
    // Already quantized, so it is left out of the count of full-precision models below: three
    // folders, but "available: 2".
    addModel(QStringLiteral("Vision-Base-4bit"), R"({"model_type": "qwen3", "quantization": {"bits": 4}})", 1 << 18);
    auto screen = shownScreen();
    QuantizationScreenVM& vm = screen->viewModel();
    QuantizationSourceSection* source = screen->sourceSection();
    QuantizationAdvancedSection* advanced = screen->advancedSection();

    // Nothing chosen: no strip, no sensitivity row, Start disabled, MTP unavailable.
    EXPECT_EQ(source->header()->subtitleText()->text(), QStringLiteral("Full-precision models available: 2"));
    // isVisibleTo asks whether the widget would show if the screen did, so a hidden parent in
    // between also counts as hidden.
    EXPECT_FALSE(screen->estimateStrip()->isVisibleTo(screen.get()));
    EXPECT_FALSE(source->sensitivityRow()->isVisibleTo(screen.get()));
    EXPECT_FALSE(source->startButton()->isEnabled());
    EXPECT_FALSE(advanced->preserveMtpSwitch()->isEnabled());
    EXPECT_EQ(advanced->preserveMtpRow()->sublabelText()->text(),
              QStringLiteral("Unavailable — source model has no MTP heads"));
    EXPECT_FALSE(screen->emptyHint()->isVisibleTo(screen.get()));

    choose(source->sourcePicker(), vlm);
    EXPECT_EQ(vm.selectedModelPath(), vlm);
    EXPECT_TRUE(screen->estimateStrip()->isVisibleTo(screen.get()));
    // Read before the event loop runs again. The 60 ms debounce cannot have fired, so the strip
    // must show its placeholder.
    EXPECT_EQ(screen->estimateStrip()->bpwPill(), QStringLiteral("Calculating…"));
    ASSERT_TRUE(waitUntil([&] { return vm.estimate().has_value(); }));
    EXPECT_TRUE(screen->estimateStrip()->bpwPill().startsWith(QStringLiteral("Effective 4.")));
    EXPECT_EQ(screen->estimateStrip()->outputPill(), QStringLiteral("Output size: ~") + vm.estimate()->outputSizeFormatted);
    EXPECT_TRUE(source->startButton()->isEnabled());
    EXPECT_TRUE(source->sensitivityRow()->isVisibleTo(screen.get()));
    EXPECT_EQ(labels(source->sensitivityPicker()).first(), QStringLiteral("None (use source model)"));
    // isHidden looks at the row's own flag alone. The advanced section is still collapsed and is
    // opened only near the end of this test, so a check through the parents would not tell the two
    // rows apart.
    EXPECT_TRUE(!advanced->textOnlyRow()->isHidden());
    EXPECT_TRUE(advanced->preserveMtpSwitch()->isEnabled());
    EXPECT_FALSE(!advanced->engramRow()->isHidden());

    // A sensitivity model changes the memory at once and asks for no estimate.
    const qsizetype asked = estimateRequests();
    // Entry 0 is "None (use source model)", so entry 1 is the first real sensitivity model.
    choose(source->sensitivityPicker(), source->sensitivityPicker()->itemData(1));
    EXPECT_FALSE(vm.sensitivityModelPath().isEmpty());
    EXPECT_EQ(screen->estimateStrip()->memoryPill(), QStringLiteral("Est. memory: ~") + vm.memoryText());
    // Another source drops it and asks again.
    choose(source->sourcePicker(), engram);
    EXPECT_TRUE(vm.sensitivityModelPath().isEmpty());
    // Both halves are needed: the server logs a request before its answer reaches the view model,
    // so the count alone could end the wait with no estimate to show.
    ASSERT_TRUE(waitUntil([&] { return estimateRequests() == asked + 1 && vm.estimate(); }));
    EXPECT_FALSE(source->sensitivityRow()->isVisibleTo(screen.get()));
    EXPECT_TRUE(!advanced->engramRow()->isHidden());
    EXPECT_FALSE(!advanced->textOnlyRow()->isHidden());

    // Zqe labels every level; the enable row stops being the last one.
    EXPECT_EQ(labels(source->levelPicker()).at(6), QStringLiteral("Zq4"));
    screen->enhancedSection()->enableSwitch()->click();
    EXPECT_TRUE(vm.enhanced());
    for (const QString& label : labels(source->levelPicker()))
        EXPECT_TRUE(label.endsWith(u'e')) << label.toStdString();
    EXPECT_FALSE(screen->enhancedSection()->enableRow()->isLast());
    EXPECT_TRUE(screen->enhancedSection()->strictRow()->isVisibleTo(screen.get()));
    // The chosen source has num_experts in its config, and that alone rules the row out whatever
    // the level. The vision model chosen next has no experts, which leaves the level as the only
    // reason for hiding.
    EXPECT_FALSE(screen->enhancedSection()->hadamardRow()->isVisibleTo(screen.get())) << "experts: no Zqh";
    choose(source->sourcePicker(), vlm);
    EXPECT_FALSE(screen->enhancedSection()->hadamardRow()->isVisibleTo(screen.get())) << "Zqh only below level 4";
    // Level 3 is below the limit and the source has no experts, so the row appears. Choosing 4
    // again below hides it, which shows that the limit itself is excluded.
    choose(source->levelPicker(), 3.0);
    ASSERT_TRUE(screen->enhancedSection()->hadamardRow()->isVisibleTo(screen.get()));
    screen->enhancedSection()->hadamardSwitch()->click();
    EXPECT_EQ(labels(source->levelPicker()).at(4), QStringLiteral("Zq3h"));
    choose(source->levelPicker(), 4.0);
    EXPECT_FALSE(screen->enhancedSection()->hadamardRow()->isVisibleTo(screen.get())) << "at the limit";
    // The label follows what is in effect, not the stored switch: hadamard() is still true, but at
    // level 4 the suffix goes back from h to e.
    EXPECT_EQ(labels(source->levelPicker()).at(4), QStringLiteral("Zq3e"));
    EXPECT_TRUE(vm.hadamard()) << "hiding keeps the value";

    advanced->headerButton()->click();
    EXPECT_TRUE(vm.advancedOpen());
    // The changes of level and switches may have started a new estimate, so the pictures wait
    // until the strip has figures to show.
    ASSERT_TRUE(waitUntil([&] { return vm.estimate().has_value(); }));
    for (const Look& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        renderScreen(*screen, {760, 1000}, QStringLiteral("quantization-form-") + QString::fromLatin1(look.name));
    }
}

TEST_F(QuantizationScreenTest, AStartedJobRunsInTheQueueAndOffersItsUpload)
{
    // Must exist before the screen loads its list, because this test goes through the picker.
    const QString base = addModel(QStringLiteral("Base"), R"({"model_type": "qwen3"})");
    auto screen = shownScreen();
    QuantizationScreenVM& vm = screen->viewModel();
    EXPECT_FALSE(screen->queueSection()->isVisibleTo(screen.get())) << "no tasks, no section";
    EXPECT_FALSE(screen->uploadsSection()->isVisibleTo(screen.get()));

    choose(screen->sourceSection()->sourcePicker(), base);
    screen->sourceSection()->startButton()->click();
    // Checked straight after the click, before the server's answer can be handled. Disabling the
    // button here keeps a second click from starting the same job twice.
    EXPECT_EQ(screen->sourceSection()->startButton()->text(), QStringLiteral("Starting…"));
    EXPECT_FALSE(screen->sourceSection()->startButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return vm.tasks().size() == 1; }));
    EXPECT_TRUE(screen->queueSection()->isVisibleTo(screen.get()));
    EXPECT_EQ(screen->queueSection()->header()->subtitleText()->text(), QStringLiteral("Tasks: 1"));
    // at(0) needs no emptiness test here, because the wait above has already seen one task.
    ASSERT_TRUE(waitUntil([&] { return vm.tasks().at(0).statusValue() == ZQTaskDTO::Status::completed; }, 20s));
    QuantizationQueueRow* row = screen->queueSection()->rowFor(vm.tasks().at(0).taskId);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->uploadButton(), nullptr);
    // The same button cancels a running task and removes a finished one, and its tooltip tells
    // which. The click further down therefore empties the list.
    EXPECT_EQ(row->closeButton()->toolTip(), QStringLiteral("Remove"));
    EXPECT_FALSE(screen->banner()->boxes().isEmpty()) << "the success banner";
    for (const Look& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        renderScreen(*screen, {760, 900}, QStringLiteral("quantization-queue-") + QString::fromLatin1(look.name));
    }
    // The row does not open anything itself. It hands its task to the view model as the upload
    // target, and the screen's sheet follows that target.
    row->uploadButton()->click();
    ASSERT_TRUE(vm.uploadTarget().has_value());
    EXPECT_EQ(vm.uploadTarget()->taskId, vm.tasks().at(0).taskId);

    row->closeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return vm.tasks().isEmpty(); }));
    EXPECT_FALSE(screen->queueSection()->isVisibleTo(screen.get()));
}

TEST_F(QuantizationScreenTest, TheUploadSheetValidatesAndPublishesAFinishedJob)
{
    auto screen = shownScreen();
    QuantizationScreenVM& vm = screen->viewModel();
    ASSERT_NO_FATAL_FAILURE(finishJob(vm));
    ASSERT_TRUE(waitUntil([&] { return !vm.uploadCandidateModels().isEmpty(); }));
    // A copy, so it stays valid when the task list refreshes and can open the sheet a second time
    // near the end.
    const ZQTaskDTO job = vm.tasks().at(0);
    vm.setUploadTarget(job);
    UploadSheet* sheet = screen->uploadSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->repoNameField()->text(), job.outputName) << "the output's name is proposed";
    EXPECT_EQ(sheet->credentialsHeader()->subtitleText()->text(), QStringLiteral("Validate a token to enable upload"));
    EXPECT_EQ(sheet->namespaceText()->text(), QStringLiteral("—"));
    EXPECT_FALSE(sheet->validateButton()->isEnabled()) << "no token";
    EXPECT_FALSE(sheet->uploadButton()->isEnabled()) << "not validated";

    // Typed into the inner line edit key by key, so the view model receives the text through the
    // same signals as real input.
    QTest::keyClicks(sheet->tokenField()->field(), QStringLiteral("not-a-token"));
    QCoreApplication::processEvents();
    // The field's place in sheet coordinates while the button still reads "Validate". It is
    // compared again once the longer "Re-validate" could have pushed or narrowed it.
    const QRect tokenPlace(sheet->tokenField()->mapTo(sheet, QPoint(0, 0)), sheet->tokenField()->size());
    sheet->validateButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet->errorBox()->boxes().isEmpty(); }));
    renderScreen(*sheet, {560, 620}, QStringLiteral("error-state-upload-sheet"));
    // A sheet has no frame of its own to pin to: the refusal shows in the sheet, inside it.
    const QWidget* refusal = sheet->errorBox()->boxes().first();
    EXPECT_TRUE(sheet->rect().contains(QRect(refusal->mapTo(sheet, QPoint(0, 0)), refusal->size())));
    EXPECT_FALSE(vm.uploadValidatedUsername());
    EXPECT_FALSE(sheet->uploadButton()->isEnabled());
    EXPECT_TRUE(sheet->tokenField()->isInvalid()) << "the refused token's field is marked";
    EXPECT_FALSE(sheet->repoNameField()->isInvalid());
    QTest::keyClick(sheet->tokenField()->field(), Qt::Key_Backspace);
    EXPECT_FALSE(sheet->tokenField()->isInvalid()) << "an edit takes the mark away";
    EXPECT_FALSE(sheet->errorBox()->boxes().isEmpty()) << "the reason stays in view";
    // Typing adds to what is there, so without clearing, the new token would follow the leftover
    // "not-a-toke".
    sheet->tokenField()->field()->clear();
    QTest::keyClicks(sheet->tokenField()->field(), QStringLiteral("hf_devtoken123"));
    EXPECT_EQ(vm.uploadToken(), QStringLiteral("hf_devtoken123"));
    ASSERT_TRUE(sheet->validateButton()->isEnabled());
    sheet->validateButton()->click();
    ASSERT_TRUE(waitUntil([&] { return vm.uploadValidatedUsername().has_value(); }));
    const QString user = *vm.uploadValidatedUsername();
    EXPECT_TRUE(sheet->errorBox()->boxes().isEmpty()) << "a good token clears the refusal";
    EXPECT_EQ(sheet->credentialsHeader()->subtitleText()->text(), QStringLiteral("Logged in as @") + user);
    EXPECT_EQ(sheet->validateButton()->text(), QStringLiteral("Re-validate"));
    QCoreApplication::processEvents();
    EXPECT_EQ(QRect(sheet->tokenField()->mapTo(sheet, QPoint(0, 0)), sheet->tokenField()->size()), tokenPlace)
        << "the token field moved or narrowed as the button's label changed";
    ASSERT_NE(sheet->namespacePicker()->picker(), nullptr);
    // The user's own account comes first in the list; the next line picks another namespace, so
    // the published name proves that the choice was used.
    EXPECT_EQ(sheet->namespacePicker()->picker()->itemText(0), u'@' + user);
    choose(sheet->namespacePicker()->picker(), QStringLiteral("vorn-lab"));
    EXPECT_EQ(vm.uploadNamespace(), QStringLiteral("vorn-lab"));
    EXPECT_TRUE(sheet->uploadButton()->isEnabled());

    // A name of blanks cannot be published; a copied README takes no notice.
    sheet->repoNameField()->field()->clear();
    QTest::keyClicks(sheet->repoNameField()->field(), QStringLiteral("   "));
    EXPECT_FALSE(sheet->uploadButton()->isEnabled());
    sheet->repoNameField()->field()->clear();
    // The surrounding blanks are deliberate. The repository name checked below is
    // "vorn-lab/Base-Zq4", so they must be trimmed before the request.
    QTest::keyClicks(sheet->repoNameField()->field(), QStringLiteral(" Base-Zq4 "));
    ASSERT_TRUE(sheet->canSubmit());
    choose(sheet->readmePicker()->picker(), sheet->readmePicker()->picker()->itemData(1));
    EXPECT_FALSE(sheet->noticeRow()->isVisibleTo(sheet));
    // Over a tall window every row shows without scrolling.
    expectFitsItsWindow(*sheet, false);

    // Return goes to the sheet itself and not to a button. It submits only because canSubmit() was
    // asserted above.
    QTest::keyClick(sheet, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !vm.uploadTarget().has_value(); }));
    // The target is cleared first and the sheet goes after it, so this is a second wait. The local
    // sheet pointer must not be used from here on.
    ASSERT_TRUE(waitUntil([&] { return screen->uploadSheet() == nullptr; }));
    ASSERT_EQ(vm.uploadTasks().size(), 1);
    EXPECT_EQ(vm.uploadTasks().at(0).repoId, QStringLiteral("vorn-lab/Base-Zq4"));
    ASSERT_TRUE(waitUntil([&] { return screen->uploadsSection()->isVisibleTo(screen.get()); }));

    // Escape leaves without a request; the target goes with the sheet.
    vm.setUploadTarget(job);
    ASSERT_NE(screen->uploadSheet(), nullptr);
    QTest::keyClick(screen->uploadSheet(), Qt::Key_Escape);
    EXPECT_FALSE(vm.uploadTarget().has_value());
    // Either outcome is accepted: the sheet may be gone already, or be closed and still waiting
    // for deletion.
    EXPECT_FALSE(screen->uploadSheet() && screen->uploadSheet()->isVisible());
    EXPECT_EQ(vm.uploadTasks().size(), 1);

    // Over a window of the main window's opening size (920 by 600) the sheet
    // stays inside it and the rest scrolls.
    QWidget mainWindowSized;
    mainWindowSized.resize(920, 600);
    mainWindowSized.show();
    UploadSheet overShort(job, vm, app.services->client(), &mainWindowSized);
    overShort.show();
    expectFitsItsWindow(overShort, true);
}

TEST_F(QuantizationScreenTest, TheExplainerOpensAndClosesAndSurvivesRefreshes)
{
    auto screen = shownScreen();
    QuantizationAboutCard* about = screen->aboutCard();
    EXPECT_FALSE(about->isOpen());
    EXPECT_EQ(about->content(), nullptr) << "a closed card builds no body";
    about->headerButton()->click();
    ASSERT_TRUE(about->isOpen());
    QStringList shown;
    for (const ThemeText* text : about->content()->findChildren<ThemeText*>())
        shown << text->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("How Zqe imatrix works")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Zqe")));
    // Changing the selection makes the screen refresh itself, and no such model is needed for
    // that. The card must keep its open state through it.
    screen->viewModel().setSelectedModelPath(QStringLiteral("/nowhere"));
    EXPECT_TRUE(about->isOpen());
    screen->viewModel().setSelectedModelPath(QString());
    for (const Look& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        renderScreen(*screen, {760, 2000}, QStringLiteral("quantization-about-") + QString::fromLatin1(look.name));
    }
    about->headerButton()->click();
    EXPECT_FALSE(about->isOpen());
}

TEST_F(QuantizationScreenTest, NoModelsOnDiskShowsTheHint)
{
    auto screen = shownScreen();
    EXPECT_EQ(screen->sourceSection()->header()->subtitleText()->text(),
              QStringLiteral("Full-precision models available: 0"));
    // The list holds the placeholder and nothing else, so an empty disk leaves no entry that could
    // be started by mistake.
    EXPECT_EQ(labels(screen->sourceSection()->sourcePicker()), QStringList{QStringLiteral("Select a model…")});
    EXPECT_TRUE(screen->emptyHint()->isVisibleTo(screen.get()));
}

TEST(QuantizationTaskParts, PercentAndElapsedTexts)
{
    using namespace QuantizationTaskParts;
    // Seconds are cut, not rounded, so 59.9 stays "59s". Minutes do not roll over into hours:
    // 3725.4 is 62 times 60 plus 5, hence "62m 5s". Negative and NaN spans read as zero.
    const struct {
        double seconds;
        const char* text;
    } spans[] = {{59.9, "59s"}, {60, "1m 0s"}, {3725.4, "62m 5s"}, {-3, "0s"}, {std::nan(""), "0s"}};
    for (const auto& span : spans)
        EXPECT_EQ(elapsedText(span.seconds), QString::fromLatin1(span.text)) << span.seconds;
    // Halves round up, so 42.5 gives 43 and not the even 42. The text keeps numbers out of range,
    // such as 150 and -5, while the bar's fraction is clamped to 0..1. The fraction comes from the
    // unrounded value, so at 99.6 the text says 100 but the bar is not quite full.
    const struct {
        double percent;
        qint64 rounded;
        double fraction;
    } progress[] = {{37.5, 38, 0.375}, {42.5, 43, 0.425}, {99.6, 100, 0.996}, {150, 150, 1}, {-5, -5, 0}, {0, 0, 0}};
    for (const auto& each : progress) {
        EXPECT_EQ(roundedPercent(each.percent), each.rounded) << each.percent;
        EXPECT_DOUBLE_EQ(progressFraction(each.percent), each.fraction) << each.percent;
    }
    // NaN passes through ordinary comparisons as false, so a plain clamp could let it reach the
    // bar. Only the fraction is checked for it.
    EXPECT_EQ(progressFraction(std::nan("")), 0);
}

TEST(QuantizationTaskRows, ShowWhatEachStatusOffers)
{
    AppViewFixture app;
    const auto task = sampleQuantTask;
    // The actions capture these lists by reference, so they are declared before the queue and
    // outlive it. Each click adds a task id to one list, and comparing whole lists later also
    // shows that no other action ran.
    QStringList cancelled, removed, uploaded;
    QuantizationQueueSection queue(
        QStringLiteral("Queue"), [](const QList<ZQTaskDTO>& tasks) { return QString::number(tasks.size()); },
        [actions = QuantizationQueueActions{[&](const QString& id) { cancelled << id; },
                                            [&](const QString& id) { removed << id; },
                                            [&](const ZQTaskDTO& done) { uploaded << done.taskId; }}](
            const ZQTaskDTO& task) { return new QuantizationQueueRow(task, actions); });
    // Given no end time and a start 95 seconds ago, so the row is drawn as work in progress. Its
    // elapsed text is not asserted, because it depends on the clock.
    ZQTaskDTO running = task("run", "quantizing", 37.5, "Quantizing layer 12/36", "");
    running.completedAt = 0;
    running.startedAt = double(QDateTime::currentSecsSinceEpoch() - 95);
    // "rebalancing" is a status the app does not know. The row must still appear, with a dash for
    // its label and no progress bar or upload button.
    queue.setTasks({running, task("done", "completed", 100, "", ""),
                    task("bad", "failed", 40, "", "Out of memory while loading model.safetensors"),
                    task("odd", "rebalancing", 10, "", "")});

    QuantizationQueueRow* run = queue.rowFor(QStringLiteral("run"));
    EXPECT_EQ(run->closeButton()->toolTip(), QStringLiteral("Cancel"));
    EXPECT_EQ(run->uploadButton(), nullptr);
    EXPECT_NE(run->findChild<ProgressBar*>(), nullptr);
    QStringList runTexts;
    for (const ThemeText* text : run->findChildren<ThemeText*>())
        runTexts << text->text();
    EXPECT_TRUE(runTexts.contains(QStringLiteral("38%")));
    EXPECT_TRUE(runTexts.contains(QStringLiteral("Quantizing layer 12/36")));
    EXPECT_EQ(run->findChild<CapsuleText*>()->text(), QStringLiteral("Quantizing"));
    run->closeButton()->click();

    QuantizationQueueRow* done = queue.rowFor(QStringLiteral("done"));
    EXPECT_EQ(done->elapsed(), QStringLiteral("62m 5s"));
    ASSERT_NE(done->uploadButton(), nullptr);
    done->uploadButton()->click();
    EXPECT_EQ(done->findChild<ProgressBar*>(), nullptr);

    QuantizationQueueRow* odd = queue.rowFor(QStringLiteral("odd"));
    EXPECT_EQ(odd->findChild<CapsuleText*>()->text(), QStringLiteral("—"));
    EXPECT_EQ(odd->uploadButton(), nullptr);
    EXPECT_EQ(odd->findChild<ProgressBar*>(), nullptr);
    // Closing a task of unknown status removes it and does not cancel it: its id is expected in
    // removed, and cancelled holds only "run".
    odd->closeButton()->click();
    EXPECT_EQ(cancelled, QStringList{QStringLiteral("run")});
    EXPECT_EQ(removed, QStringList{QStringLiteral("odd")});
    EXPECT_EQ(uploaded, QStringList{QStringLiteral("done")});

    const auto upload = [](const char* id, const char* status, const char* url) {
        return sampleUploadTask(id, status, url);
    };
    QuantizationUploadsSection uploads(QStringLiteral("Uploads"), [](const QList<HFUploadTaskDTO>&) { return QString(); },
                                       [](const HFUploadTaskDTO& task) {
                                           return new QuantizationUploadRow(
                                               task, {[](const QString&) {}, [](const QString&) {}});
                                       });
    // Completion alone does not give an open button. "pub" has an address and gets one, "nourl" is
    // completed without an address and gets none.
    uploads.setTasks({upload("up", "uploading", ""), upload("pub", "completed", "https://huggingface.co/vorn-lab/Qwen3-8B-Zq4"),
                      upload("nourl", "completed", "")});
    EXPECT_EQ(uploads.rowFor(QStringLiteral("up"))->closeButton()->toolTip(), QStringLiteral("Cancel"));
    ASSERT_NE(uploads.rowFor(QStringLiteral("pub"))->openButton(), nullptr);
    EXPECT_EQ(uploads.rowFor(QStringLiteral("pub"))->openButton()->toolTip(),
              QStringLiteral("https://huggingface.co/vorn-lab/Qwen3-8B-Zq4"));
    EXPECT_EQ(uploads.rowFor(QStringLiteral("nourl"))->openButton(), nullptr);

    QWidget both;
    auto* column = new QVBoxLayout(&both);
    column->setContentsMargins(0, 8, 0, 8);
    column->addWidget(&queue);
    column->addWidget(&uploads);
    for (const Look& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        renderScreen(both, {720, 460}, QStringLiteral("quantization-rows-") + QString::fromLatin1(look.name));
    }
    // Adding the sections to the layout made them children of `both`, which is destroyed before
    // them and deletes its children, although they live on the stack. Leaving the layout does not
    // change the parent, so setParent(nullptr) below is the step that prevents it.
    column->removeWidget(&queue);
    column->removeWidget(&uploads);
    queue.setParent(nullptr);
    uploads.setParent(nullptr);
}

// Over the main window at its opening size the sheet scrolls its rows; a
// refused token's reason still shows in the part of the sheet the user sees,
// next to the buttons, not below the rows out of view.
TEST_F(QuantizationScreenTest, TheUploadSheetsRefusalIsInViewOverTheMainWindow)
{
    auto screen = shownScreen();
    QuantizationScreenVM& vm = screen->viewModel();
    ASSERT_NO_FATAL_FAILURE(finishJob(vm));
    const ZQTaskDTO job = vm.tasks().at(0);
    QWidget mainWindowSized;
    mainWindowSized.resize(920, 600);
    mainWindowSized.show();
    // Built directly over the small window because the screen's own sheet would open over a window
    // 1000 pixels high, where the rows need no scrolling.
    UploadSheet sheet(job, vm, app.services->client(), &mainWindowSized);
    sheet.show();
    QTest::keyClicks(sheet.tokenField()->field(), QStringLiteral("not-a-token"));
    sheet.validateButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet.errorBox()->boxes().isEmpty(); }));
    // The refusal has just been added, so the layout must run before positions are measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.size(), QSize(560, 560));
    for (const Look& look : screenLooks) {
        Appearance appearance(look.scheme, false);
        renderScreen(sheet, sheet.size(), QStringLiteral("error-state-upload-sheet-560-%1").arg(QString::fromLatin1(look.name)));
    }
    // In view: inside the sheet and, if it sits in the scrolled rows, inside their viewport too.
    const QWidget* refusal = sheet.errorBox()->boxes().first();
    const QRect shown(refusal->mapTo(&sheet, QPoint(0, 0)), refusal->size());
    // Starts from the whole sheet and narrows to the viewport if the refusal lies among the
    // scrolled rows. There a widget can be inside the sheet's rectangle by its coordinates and
    // still be scrolled out of sight.
    QRect visible = sheet.rect();
    if (sheet.scrollArea()->isAncestorOf(refusal)) {
        const QWidget* viewport = sheet.scrollArea()->viewport();
        visible = QRect(viewport->mapTo(&sheet, QPoint(0, 0)), viewport->size());
    }
    EXPECT_TRUE(visible.contains(shown)) << "the reason lies at " << shown.y() << ", out of the visible "
                                         << visible.top() << ".." << visible.bottom();
    // Guards the point of the test: if all rows fitted, the refusal would be in view wherever it
    // was placed.
    EXPECT_GT(sheet.scrollArea()->verticalScrollBar()->maximum(), 0) << "the rows should scroll at this size";
}
