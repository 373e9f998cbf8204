// The entry's first question: the updater worker's invocation, told apart from
// a normal start and refused when malformed.
#include "App/UpdaterWorkerEntry.h"
#include "Shared/VornError.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One row of the table: a whole argument list, program name first, and how workerRequest must
// answer it.
struct Invocation {
    const char* name;
    QStringList arguments;
    // A start gives an empty optional, a worker a filled request, and a malformed invocation a
    // thrown VornError.
    enum { start, worker, malformed } outcome;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Invocation; failures then show the row's name.
void PrintTo(const Invocation& row, std::ostream* out)
{
    *out << row.name;
}

class WorkerInvocation : public ::testing::TestWithParam<Invocation> {};

const QString kFlag = QString::fromLatin1(UpdaterWorkerEntry::flag);

}

TEST_P(WorkerInvocation, TellsApartAStartAWorkerAndAMalformedOne)
{
    const Invocation& invocation = GetParam();
    switch (invocation.outcome) {
    case Invocation::start:
        EXPECT_FALSE(UpdaterWorkerEntry::workerRequest(invocation.arguments).has_value());
        break;
    // The braces keep request in a scope of its own; without them the jump to the next case would
    // cross its initialisation and not compile.
    case Invocation::worker: {
        const auto request = UpdaterWorkerEntry::workerRequest(invocation.arguments);
        // Stops the row here when there is no request, since the lines below dereference it.
        ASSERT_TRUE(request.has_value());
        // The expected values are fixed here, not read from the row: a further worker row must
        // carry the same pid and paths.
        EXPECT_EQ(request->parentPID, 4242);
        EXPECT_EQ(request->liveApp, QStringLiteral("/opt/Vorn"));
        EXPECT_EQ(request->stagedApp, QStringLiteral("/tmp/staged/Vorn"));
        break;
    }
    case Invocation::malformed:
        EXPECT_THROW(UpdaterWorkerEntry::workerRequest(invocation.arguments), VornError);
        break;
    }
}

// The flag counts only directly after the program name: at index 2, after "x", the list is still a
// plain start. Once it stands at index 1, exactly three arguments must follow, and a bad one
// throws instead of falling back to a start: "12ab" is not read as 12, and 99999999999 exceeds a
// 32-bit pid. The row names become part of the test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Arguments, WorkerInvocation,
    ::testing::Values(
        Invocation {"plain_start", {"vorn"}, Invocation::start},
        Invocation {"url_start", {"vorn", "vornapp://main"}, Invocation::start},
        Invocation {"flag_not_first", {"vorn", "x", kFlag, "1", "/a", "/b"}, Invocation::start},
        Invocation {"worker", {"vorn", kFlag, "4242", "/opt/Vorn", "/tmp/staged/Vorn"}, Invocation::worker},
        Invocation {"too_few", {"vorn", kFlag, "1", "x"}, Invocation::malformed},
        Invocation {"too_many", {"vorn", kFlag, "1", "/a", "/b", "/c"}, Invocation::malformed},
        Invocation {"pid_not_a_number", {"vorn", kFlag, "12ab", "/a", "/b"}, Invocation::malformed},
        Invocation {"pid_zero", {"vorn", kFlag, "0", "/a", "/b"}, Invocation::malformed},
        Invocation {"pid_too_large", {"vorn", kFlag, "99999999999", "/a", "/b"}, Invocation::malformed},
        Invocation {"relative_path", {"vorn", kFlag, "1", "Vorn", "/b"}, Invocation::malformed},
        Invocation {"empty_path", {"vorn", kFlag, "1", "/a", ""}, Invocation::malformed}),
    [](const auto& info) { return std::string(info.param.name); });
