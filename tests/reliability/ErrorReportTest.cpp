// Errors caught at an entry point from Qt: they reach the one policy with
// their message, and the code after the emit that raised them still runs.
#include "platform/core/ErrorReport.h"
#include "platform/core/AppError.h"

#include <QObject>
#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>

namespace varnelo {
namespace {

// Installs a policy that keeps the messages; the one before comes back after.
class PolicyCapture {
public:
    PolicyCapture() : previous_(installErrorPolicy([this](const QString& m) { messages << m; })) {}
    ~PolicyCapture() { installErrorPolicy(std::move(previous_)); }
    QStringList messages;

private:
    ErrorPolicy previous_;
};

struct ThrowCase {
    const char* what;
    std::function<void()> fail;
    QString message;
};

class GuardedSlot : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(GuardedSlot, HandsTheMessageOnAndTheEmitGoesOn) {
    const ThrowCase& c = GetParam();
    PolicyCapture capture;
    // A signal of Qt's own with an argument: a name change.
    QObject emitter;
    QStringList after;
    QObject::connect(&emitter, &QObject::objectNameChanged, &emitter,
                     guarded([&](const QString&) { c.fail(); }));
    // A second receiver of the same signal still gets it.
    QObject::connect(&emitter, &QObject::objectNameChanged, &emitter,
                     [&](const QString& name) { after << name; });
    emitter.setObjectName(QStringLiteral("seven"));
    emitter.setObjectName(QStringLiteral("eight"));
    EXPECT_EQ(after, (QStringList{"seven", "eight"}));
    EXPECT_EQ(capture.messages, (QStringList{c.message, c.message}));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, GuardedSlot,
    ::testing::Values(
        ThrowCase{"AppError", [] { throw AppError(QStringLiteral("The file is gone.")); },
                  QStringLiteral("The file is gone.")},
        ThrowCase{"StandardError", [] { throw std::runtime_error("out of range"); },
                  QStringLiteral("out of range")},
        ThrowCase{"Unknown", [] { throw 42; }, QStringLiteral("An unknown error occurred.")}),
    [](const auto& instance) { return std::string(instance.param.what); });

TEST(CatchErrors, SaysWhetherTheWorkRanAndPassesArguments) {
    PolicyCapture capture;
    int sum = 0;
    EXPECT_TRUE(catchErrors([&] { sum = 2; }));
    auto slot = guarded([&](int a, int b) { sum = a + b; });
    slot(3, 4);
    EXPECT_EQ(sum, 7);
    EXPECT_FALSE(catchErrors([] { throw AppError("No."); }));
    EXPECT_EQ(capture.messages, QStringList{"No."});
}

// A policy that fails itself cannot take the program down.
TEST(ReportError, APolicyThatThrowsIsContained) {
    ErrorPolicy previous = installErrorPolicy([](const QString&) { throw AppError("again"); });
    EXPECT_NO_THROW(reportError(QStringLiteral("first")));
    EXPECT_FALSE(catchErrors([] { throw AppError("second"); }));
    installErrorPolicy(std::move(previous));
}

} // namespace
} // namespace varnelo
