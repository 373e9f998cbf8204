// The model card sheet over the development server's catalogue: the GGUF
// card's file choice with its projector, the totals against the free space,
// the failed load, the ModelScope, adapter and unsupported cards; each tab
// rendered light and dark at 1x and 2x for review.
#include "AppView/AppViewFixture.h"

#include "Widgets/MarkdownView.h"
#include "AppView/Screens/Common/ModelCardSheet.h"
#include "AppView/ViewModels/Common/ModelCardSheetVM.h"
#include "Net/VORNClient.h"
#include "Support/DevServer.h"
#include "Support/RunTask.h"
#include "Support/TestFiles.h"
#include "Theme/FormatBytes.h"
#include "Theme/Appearance.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "AppView/ScreenRender.h"

#include <gtest/gtest.h>

namespace {

// Every test except the ModelScope one opens this repository. The file names, their order and the
// sizes expected below belong to the development server's answer for it, so they change together.
const QString gguf = QStringLiteral("unsloth/gemma-3-4b-it-GGUF");

// One call of the sheet's download callback. An empty optional in files stands for the whole
// repository, which is different from a list with no names in it.
struct Download {
    QString repoId;
    std::optional<QList<QString>> files;
};

// Visibility is judged relative to the given widget, so labels on a hidden tab are left out.
// Callers use contains() on the result, which compares whole strings: a label must match its
// expected sentence exactly.
QStringList texts(const QWidget& widget)
{
    QStringList found;
    for (const ThemeText* text : widget.findChildren<ThemeText*>())
        if (text->isVisibleTo(&widget))
            found << text->text();
    return found;
}

// GoogleTest builds a new fixture object for each test, so every test has its own server and an
// empty download record.
class ModelCardSheetTest : public ::testing::Test {
protected:
    // The environment has to be known when the server member is constructed, so a derived fixture
    // passes it up through this constructor. The default argument serves the tests that need
    // nothing special.
    explicit ModelCardSheetTest(QMap<QString, QString> env = {})
        : server({.env = std::move(env)})
    {
    }

    // A sheet that has finished loading (or failing), with its downloads recorded.
    std::unique_ptr<ModelCardSheet> opened(const ModelCardTarget& target)
    {
        // The callback captures the fixture. The sheets are locals of the test bodies and are
        // destroyed before it.
        auto sheet = std::make_unique<ModelCardSheet>(
            target, client, [this](const QString& repo, const std::optional<QList<QString>>& files) {
                downloads.push_back({repo, files});
            });
        sheet->show();
        // Both end states finish the wait, so the failure tests can use this helper too. EXPECT is
        // needed here because ASSERT returns without a value and does not compile in a function
        // that returns one; after a timeout the sheet is still handed back.
        EXPECT_TRUE(waitUntil([&] {
            const auto state = sheet->viewModel().state();
            return state == ModelCardSheetVM::LoadState::loaded || state == ModelCardSheetVM::LoadState::failed;
        }));
        // Gives the sheet an event turn to rebuild its widgets from the new state before a test
        // reads them.
        QCoreApplication::processEvents();
        return sheet;
    }

    // Finds a file's row by the accessible name of its check box, which is the bare file name. The
    // result is null when no row has that name.
    static QCheckBox* check(const ModelCardSheet& sheet, const QString& file)
    {
        for (QCheckBox* box : sheet.findChildren<QCheckBox*>())
            if (box->accessibleName() == file)
                return box;
        return nullptr;
    }

    // Names come in the order findChildren yields the boxes, and the tests compare that order as
    // well. Disabled boxes count too, so the required files appear in the result.
    static QStringList checked(const ModelCardSheet& sheet)
    {
        QStringList names;
        for (QCheckBox* box : sheet.findChildren<QCheckBox*>())
            if (box->isChecked())
                names << box->accessibleName();
        return names;
    }

    // Must stay declared before the client, whose initialiser reads the server's port. Members are
    // destroyed in reverse, so the client also goes before the server.
    DevServer server;
    VORNClient client{QStringLiteral("127.0.0.1"), server.port()};
    // Grows with each callback call, across all the sheets one test opens.
    std::vector<Download> downloads;
};

class NearlyFullDiskTest : public ModelCardSheetTest {
protected:
    NearlyFullDiskTest()
        : ModelCardSheetTest({{QStringLiteral("VORN_DEV_DISK_FREE"), QStringLiteral("600000")}})
    {
    }
};

}

// Walks one selection through several clicks: Q4 off leaves two files, Q5 on makes four because
// the projector comes with it, Q5 off leaves the projector, and Q5 on again gives the same four.
TEST_F(ModelCardSheetTest, AQuantisationBringsItsProjectorAndDownloadSelectedSendsThemInListOrder)
{
    const auto sheet = opened({gguf, ModelCardSource::huggingFace, ModelCardTab::files});
    EXPECT_EQ(sheet->viewModel().activeTab(), ModelCardTab::files);
    // The server's suggestion and the files the model needs start checked; the latter cannot change.
    EXPECT_EQ(checked(*sheet), (QStringList{"config.json", "README.md", "gemma-3-4b-it-Q4_K_M.gguf"}));
    EXPECT_FALSE(check(*sheet, "config.json")->isEnabled());
    EXPECT_TRUE(texts(*sheet).contains(
        QStringLiteral("Check the GGUF files to download. A GGUF brings its vision projector with it.")));

    check(*sheet, "gemma-3-4b-it-Q4_K_M.gguf")->click();  // unchecked: the projector is not touched
    EXPECT_EQ(checked(*sheet), (QStringList{"config.json", "README.md"}));
    check(*sheet, "gemma-3-4b-it-Q5_K_M.gguf")->click();
    EXPECT_EQ(checked(*sheet), (QStringList{"config.json", "README.md", "gemma-3-4b-it-Q5_K_M.gguf", "mmproj-F16.gguf"}));
    check(*sheet, "gemma-3-4b-it-Q5_K_M.gguf")->click();
    EXPECT_TRUE(check(*sheet, "mmproj-F16.gguf")->isChecked());  // unchecking the model leaves its projector
    // Q5 is now the last box clicked, after the projector was already checked. The download below
    // still lists Q5 before the projector, which shows that list order counts and not click order.
    check(*sheet, "gemma-3-4b-it-Q5_K_M.gguf")->click();

    // The button is looked up by its bare action name, although its visible text goes on after a
    // separator.
    VORNButton* selected = sheet->button(QStringLiteral("Download Selected"));
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(selected->text().startsWith(QStringLiteral("Download Selected · ")));
    // There is no local copy in this test, so nothing can have changed.
    EXPECT_EQ(sheet->button(QStringLiteral("Update")), nullptr);
    EXPECT_FALSE(texts(*sheet).contains(QStringLiteral("Not enough free space in the model folder")));
    QTest::keyClick(sheet.get(), Qt::Key_Return);  // the default action
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0].repoId, gguf);
    EXPECT_EQ(downloads[0].files, (QList<QString>{"config.json", "README.md", "gemma-3-4b-it-Q5_K_M.gguf",
                                                   "mmproj-F16.gguf"}));
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(ModelCardSheetTest, ReturnWhereTheFocusRestsRunsTheDefaultAction)
{
    // The keyboard alone: the key goes where the focus is, as a user's does.
    auto sheet = std::make_unique<ModelCardSheet>(
        ModelCardTarget{gguf, ModelCardSource::huggingFace, ModelCardTab::files}, client,
        [this](const QString& repo, const std::optional<QList<QString>>& files) { downloads.push_back({repo, files}); });
    sheet->show();
    sheet->activateWindow();
    // activateWindow() only asks the window system; this call makes the sheet Qt's active window
    // at once.
    QApplication::setActiveWindow(sheet.get());
    ASSERT_TRUE(waitUntil([&] { return sheet->viewModel().state() == ModelCardSheetVM::LoadState::loaded; }));
    QCoreApplication::processEvents();
    QWidget* focused = sheet->focusWidget();  // where the keys go while the sheet is the active window
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(sheet->isAncestorOf(focused) || focused == sheet.get());
    QTest::keyClick(focused, Qt::Key_Return);
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0].repoId, gguf);
    // The expected list is read from the view model, which stays alive after the sheet hides
    // because the test owns the sheet.
    EXPECT_EQ(downloads[0].files, sheet->viewModel().selectedNames());
    EXPECT_FALSE(sheet->isVisible());
}

// The card's first focus, on its shown tab, is drawn: the tab looks different with it.
TEST_F(ModelCardSheetTest, TheFocusedTabDrawsTheFocusRing)
{
    auto sheet = opened({gguf, ModelCardSource::huggingFace, ModelCardTab::card});
    sheet->activateWindow();
    QApplication::setActiveWindow(sheet.get());
    QCoreApplication::processEvents();
    auto* tab = qobject_cast<QAbstractButton*>(sheet->focusWidget());
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(tab->isChecked());
    // hasFocus() is true only in an active window. Without it both pictures would be taken
    // unfocused and the comparison would mean nothing.
    ASSERT_TRUE(tab->hasFocus());
    const QImage focused = tab->grab().toImage();
    // Only the focus changes between the two grabs, so any difference in the pixels comes from the
    // focus drawing.
    tab->clearFocus();
    EXPECT_NE(tab->grab().toImage(), focused);
}

// The file list's scroll bar shows when the list can scroll, not for rows that fit.
TEST_F(ModelCardSheetTest, TheFileListShowsItsScrollBarOnlyWhenItScrolls)
{
    auto sheet = opened({gguf, ModelCardSource::huggingFace, ModelCardTab::files});
    QCheckBox* first = sheet->findChild<QCheckBox*>();
    ASSERT_NE(first, nullptr);
    QScrollArea* list = nullptr;
    // Climbs from a file row to the nearest enclosing scroll area, so that a scroll area elsewhere
    // in the sheet is not picked by mistake.
    for (QWidget* up = first->parentWidget(); up && !list; up = up->parentWidget())
        list = qobject_cast<QScrollArea*>(up);
    ASSERT_NE(list, nullptr);
    for (const int height : {600, 330}) {
        SCOPED_TRACE(height);
        sheet->setFixedHeight(height);
        // A resize can post further layout events while it is being handled, so several turns are
        // run before the scroll range is read.
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::processEvents();
        QScrollBar* bar = list->verticalScrollBar();
        // Checked in both directions: a range of 0 must hide the bar, and a larger one must show
        // it.
        EXPECT_EQ(bar->isVisible(), bar->maximum() > 0) << "range " << bar->maximum();
    }
}

// The local files are written before the sheet opens, so that the server's answer already reflects
// them. README.md is deliberately absent from the folder: it is a new file, not a changed one.
TEST_F(ModelCardSheetTest, ChangedFilesMakeUpdateTheDefaultAndLocalOnesStayOut)
{
    // A local copy: the Q4 file as on the hub, the projector and the configuration changed since.
    const QString folder = server.basePath() + QStringLiteral("/models/gemma-3-4b-it-GGUF/");
    TestFiles::writeText(folder + ".vorn-source.json", R"({"repo_id": "unsloth/gemma-3-4b-it-GGUF", "hub": "hf"})");
    TestFiles::writeText(folder + "config.json", R"({"model_type": "gemma3"})");
    // 458752 bytes is the size that counts as unchanged for this file; the 1000 bytes of the
    // projector below make it count as changed.
    TestFiles::writeText(folder + "gemma-3-4b-it-Q4_K_M.gguf", QByteArray(458752, 'q'));
    TestFiles::writeText(folder + "mmproj-F16.gguf", QByteArray(1000, 'p'));

    const auto sheet = opened({gguf, ModelCardSource::huggingFace, ModelCardTab::files});
    // A file that is already present shows as checked but is locked, and it stays out of both the
    // selected and the updated names.
    QCheckBox* local = check(*sheet, "gemma-3-4b-it-Q4_K_M.gguf");
    EXPECT_TRUE(local->isChecked());
    EXPECT_FALSE(local->isEnabled());
    EXPECT_TRUE(texts(*sheet).contains(QStringLiteral("Downloaded")));
    EXPECT_TRUE(texts(*sheet).contains(QStringLiteral("Changed")));
    EXPECT_TRUE(check(*sheet, "mmproj-F16.gguf")->isChecked());  // changed files start chosen

    const ModelCardFileSelection& selection = *sheet->viewModel().selection();
    VORNButton* update = sheet->button(QStringLiteral("Update"));
    ASSERT_NE(update, nullptr);
    // The amount comes from the view model, so this checks the label's wording and formatting
    // rather than a fixed number.
    EXPECT_EQ(update->text(), QStringLiteral("Update · ") + formatBytes(selection.updateSize()));
    EXPECT_EQ(update->buttonStyle().kind, VORNButtonStyle::Kind::primary);
    EXPECT_EQ(sheet->button(QStringLiteral("Download Selected"))->buttonStyle().kind, VORNButtonStyle::Kind::normal);
    // Download Selected would also fetch the missing README.md, while Update below sends just the
    // two changed files. Q4 is in neither list, although its box is checked.
    EXPECT_EQ(sheet->viewModel().selectedNames(), (QStringList{"config.json", "README.md", "mmproj-F16.gguf"}));
    renderScreen(*sheet, QSize(720, 600), QStringLiteral("model-card-update"));

    QTest::keyClick(sheet.get(), Qt::Key_Return);
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0].files, (QList<QString>{"config.json", "mmproj-F16.gguf"}));
}

TEST_F(NearlyFullDiskTest, TooLittleSpaceDisablesWhatDoesNotFitAndWarns)
{
    // With Q4 at 458752 bytes, 141248 of the 600000 remain for the required files.
    const auto sheet = opened({gguf, ModelCardSource::huggingFace, ModelCardTab::files});
    // Q4 with the required files fits in 600000 bytes; the whole repository does not.
    EXPECT_TRUE(sheet->button(QStringLiteral("Download Selected"))->isEnabled());
    EXPECT_FALSE(sheet->button(QStringLiteral("Download All"))->isEnabled());
    EXPECT_FALSE(texts(*sheet).contains(QStringLiteral("Not enough free space in the model folder")));

    // Q8 is added to the Q4 that is still checked, so the selection now exceeds the free space.
    check(*sheet, "gemma-3-4b-it-Q8_0.gguf")->click();
    QCoreApplication::processEvents();  // the rebuilt footer shows on the next turn
    EXPECT_FALSE(sheet->button(QStringLiteral("Download Selected"))->isEnabled());
    EXPECT_TRUE(texts(*sheet).contains(QStringLiteral("Not enough free space in the model folder")));
    renderScreen(*sheet, QSize(720, 600), QStringLiteral("model-card-no-space"));
}

// Goes through failed, loaded and failed again on one sheet, to show that Retry recovers and that
// a later failure replaces a loaded card.
TEST_F(ModelCardSheetTest, AFailedLoadOffersDownloadAllOnlyWhenOpenedToChooseFiles)
{
    // The fault has to be in place before the sheet opens, since opened() waits for the first
    // answer.
    server.setFaults({{"GET /admin/api/hf/model-info", QJsonObject{{"status", 500}}}});
    {
        const auto sheet = opened({gguf, ModelCardSource::huggingFace, ModelCardTab::card});
        EXPECT_TRUE(texts(*sheet).contains(QStringLiteral("Couldn't load model card")));
        EXPECT_NE(sheet->button(QStringLiteral("Retry")), nullptr);
        EXPECT_EQ(sheet->button(QStringLiteral("Download All")), nullptr);
    }
    const auto sheet = opened({gguf, ModelCardSource::huggingFace, ModelCardTab::files});
    renderScreen(*sheet, QSize(720, 600), QStringLiteral("model-card-failed"));

    server.setFaults({});
    sheet->button(QStringLiteral("Retry"))->click();
    ASSERT_TRUE(waitUntil([&] { return sheet->viewModel().state() == ModelCardSheetVM::LoadState::loaded; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->viewModel().activeTab(), ModelCardTab::files);
    // The three are config.json, README.md and the suggested Q4 file.
    EXPECT_EQ(checked(*sheet).size(), 3);  // the pre-selection of the new answer

    server.setFaults({{"GET /admin/api/hf/model-info", QJsonObject{{"status", 500}}}});
    sheet->viewModel().load();
    ASSERT_TRUE(waitUntil([&] { return sheet->viewModel().state() == ModelCardSheetVM::LoadState::failed; }));
    QCoreApplication::processEvents();
    sheet->button(QStringLiteral("Download All"))->click();
    // A count of one also shows that the failed loads and the Retry recorded no download
    // themselves.
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0].repoId, gguf);
    // With no file list loaded there is nothing to choose from, so the whole repository is
    // requested.
    EXPECT_FALSE(downloads[0].files);
}

TEST_F(ModelCardSheetTest, ModelScopeAdapterAndUnsupportedCards)
{
    {
        const auto sheet = opened({QStringLiteral("Qwen/Qwen3-0.6B"), ModelCardSource::modelScope, ModelCardTab::card});
        // A ModelScope card has no files tab, hence no check boxes, and its single Download button
        // passes no file list.
        EXPECT_EQ(sheet->viewModel().tabs(), (QList<ModelCardTab>{ModelCardTab::card, ModelCardTab::tags}));
        EXPECT_TRUE(sheet->findChildren<QCheckBox*>().isEmpty());
        EXPECT_EQ(sheet->button(QStringLiteral("Cancel")), nullptr);
        sheet->button(QStringLiteral("Download"))->click();
        ASSERT_EQ(downloads.size(), 1u);
        EXPECT_FALSE(downloads[0].files);
    }
    {
        const auto sheet = opened({QStringLiteral("mlx-community/Qwen3-0.6B-lora-chat"), ModelCardSource::huggingFace,
                                   ModelCardTab::card});
        EXPECT_TRUE(texts(*sheet).contains(QStringLiteral(
            "This is a LoRA adapter. After it downloads, choose it in a base model's Advanced Settings.")));
        renderScreen(*sheet, QSize(720, 600), QStringLiteral("model-card-adapter"));
    }
    const auto sheet =
        opened({QStringLiteral("openai/whisper-tiny"), ModelCardSource::huggingFace, ModelCardTab::files});
    // The files tab gives the reason in place of a download, so the Download button is missing
    // altogether rather than disabled.
    EXPECT_TRUE(texts(*sheet).contains(QStringLiteral("Speech recognition models cannot be served by this server.")));
    EXPECT_EQ(sheet->button(QStringLiteral("Download")), nullptr);
    sheet->viewModel().setActiveTab(ModelCardTab::card);
    QCoreApplication::processEvents();
    EXPECT_TRUE(texts(*sheet).contains(QStringLiteral("This model doesn't ship a README.")));
}

TEST_F(ModelCardSheetTest, RendersEachTab)
{
    for (const Look& look : {Look{"light", Appearance::Scheme::light, false}, Look{"dark", Appearance::Scheme::dark, false}}) {
        // Declared before the sheet, so the scheme is set when the sheet is built and is released
        // only after the sheet is gone.
        Appearance appearance(look.scheme, false);
        const auto sheet = opened({gguf, ModelCardSource::huggingFace, ModelCardTab::card});
        const auto* readme = sheet->findChild<MarkdownView*>();
        ASSERT_NE(readme, nullptr);
        EXPECT_TRUE(readme->plainText().contains(QStringLiteral("near lossless")));
        for (ModelCardTab tab : sheet->viewModel().tabs()) {
            sheet->viewModel().setActiveTab(tab);
            QCoreApplication::processEvents();
            // The picture's name contains the tab's enum value as a number, so reordering
            // ModelCardTab renames the pictures.
            renderScreen(*sheet, QSize(720, 600),
                         QStringLiteral("model-card-%1-%2").arg(int(tab)).arg(QString::fromLatin1(look.name)));
        }
    }
}
