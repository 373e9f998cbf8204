/*
 * Loads the voice module from four kinds of folder and checks that the caller gets either a stack
 * without an error or one fixed message without a stack. Each row brings a function that prepares
 * its folder only when the loop reaches it, because it may have to write into that row's own
 * temporary directory. A stack that loads must also hand out a backend that can make a converter.
 */
#include "AskAI/VoiceAudioBackend.h"
#include "AskAI/VoiceModule.h"
#include "AskAI/VoiceStack.h"
#include "Support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ModuleRow {
    const char* name;
    // Lays out the folder the module is looked for in; answers its path.
    QString (*folder)(const QTemporaryDir& scratch);
    bool loads;
};

// The lambdas capture nothing, which is what lets them convert to the plain function pointer in
// ModuleRow.
const ModuleRow kModuleRows[] = {
    {"TheBuiltOne", [](const QTemporaryDir&) { return QStringLiteral(VORN_BUNDLE_DIR "/Contents/PlugIns"); }, true},
    {"NoneThere", [](const QTemporaryDir& scratch) { return scratch.path(); }, false},
    {"NotALibrary",
     [](const QTemporaryDir& scratch) {
         // The name has to be the one the loader looks for, or this row would only repeat
         // NoneThere.
         TestFiles::writeText(QDir(scratch.path()).filePath(QStringLiteral("vorn-voice.so")), "not a library");
         return scratch.path();
     },
     false},
    {"OfAnotherBuild", [](const QTemporaryDir&) { return QStringLiteral(VORN_OTHER_BUILD_VOICE_MODULE_DIR); }, false},
};

TEST(VoiceModule, LoadsTheStackOrSaysWhyVoiceIsNotAvailable)
{
    for (const ModuleRow& row : kModuleRows) {
        SCOPED_TRACE(row.name);
        // One directory per row, so the file written for one row is not found by the next.
        QTemporaryDir scratch;
        const VoiceModule::Loaded loaded = VoiceModule::load(row.folder(scratch));
        if (row.loads) {
            ASSERT_NE(loaded.stack, nullptr) << loaded.error.toStdString();
            EXPECT_TRUE(loaded.error.isEmpty());
            // Its devices come with the microphone's converter.
            const std::unique_ptr<VoiceAudioBackend> backend = loaded.stack->makeAudioBackend();
            ASSERT_NE(backend, nullptr);
            EXPECT_NE(backend->makeConverter(48000, 24000), nullptr);
        } else {
            EXPECT_EQ(loaded.stack, nullptr);
            EXPECT_EQ(loaded.error, QStringLiteral("Voice is not available because its module could not be loaded. "
                                                   "Reinstall Vorn to restore it."));
        }
    }
}

}
