#include "ReleaseSigner.h"

#include "Support/TestFiles.h"
#include "Updater/UpdateError.h"
#include "Updater/UpdateVerifier.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The build pins the release key the way the configuration does it.
struct Pinned {
    int status = -1;
    QString message;
};

Pinned pin(const QString& key, const QString& output)
{
    QProcess cmake;
    cmake.start(QStringLiteral("cmake"), {QStringLiteral("-DKEY=") + key, QStringLiteral("-DOUTPUT=") + output,
                                          QStringLiteral("-P"), QStringLiteral(VORN_SOURCE_DIR "/cmake/VornSigningKey.cmake")});
    cmake.waitForFinished(60000);
    return {cmake.exitCode(), QString::fromUtf8(cmake.readAllStandardError())};
}

enum class Form { binary, armoured, secret, garbage, junk };

struct KeyCase {
    const char* name;
    Form form;
    const char* refusal;  // nullptr: the pinned key verifies the signer's signatures
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class PinnedSigningKey : public testing::TestWithParam<KeyCase> {};

// gpgv reads only a binary keyring: an armoured export (the usual .asc) is
// converted at build time, and what is no public key stops the build there.
TEST_P(PinnedSigningKey, isABinaryPublicKeyOrStopsTheBuild)
{
    const ReleaseSigner signer;
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("release-key.asc"));
    switch (GetParam().form) {
    case Form::binary: signer.exportKey(key, false); break;
    case Form::armoured: signer.exportKey(key, true); break;
    case Form::secret: signer.exportKey(key, true, true); break;
    case Form::garbage: TestFiles::writeText(key, "-----BEGIN PGP PUBLIC KEY BLOCK-----\nnot a key\n"); break;
    case Form::junk: TestFiles::writeText(key, QByteArray("\x99\x01junk that is no key", 20)); break;
    }
    const QString pinned = dir.filePath(QStringLiteral("update-signing-key.gpg"));

    const Pinned result = pin(key, pinned);

    if (GetParam().refusal) {
        EXPECT_NE(result.status, 0);
        EXPECT_TRUE(result.message.simplified().contains(QLatin1String(GetParam().refusal))) << result.message.toStdString();
        // Refused before anything is written: no copy of it lands in the build.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("release-key.asc")});
        return;
    }
    ASSERT_EQ(result.status, 0) << result.message.toStdString();
    const QString data = dir.filePath(QStringLiteral("data"));
    TestFiles::writeText(data, "release");
    signer.sign(data);
    EXPECT_NO_THROW(UpdateVerifier(pinned).verifySignature(data + QStringLiteral(".sig"), data));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PinnedSigningKey,
    testing::Values(KeyCase {"binary_export", Form::binary, nullptr}, KeyCase {"armoured_export", Form::armoured, nullptr},
                    KeyCase {"secret_key", Form::secret, "holds a secret key"},
                    KeyCase {"not_a_key", Form::garbage, "cannot be converted"},
                    KeyCase {"binary_junk", Form::junk, "holds no OpenPGP public key"}),
    [](const auto& info) { return std::string(info.param.name); });

}
