// The data library's wait for signals: no handler it connected outlives it, and a `done`
// kept after it is harmless. This program runs with AddressSanitizer's detection of stack use
// after return switched on (see tests/CMakeLists.txt), where a handler that reached into the
// finished wait's stack frame would be reported.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <memory>

#include "blelib/BleAwait.h"

namespace {

class Emitter : public QObject {
    Q_OBJECT
signals:
    void fired(int value);
};

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "test_blelib";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return app ? *app : *QCoreApplication::instance();
}

// A wait that ended (by its outcome or its time-out) while its handlers stay connectable:
// signals emitted afterwards reach none of them, and a `done` copied out of the wait may be
// called later without effect.
TEST(BleAwait, NoHandlerOutlivesItsWait) {
    App();
    struct Case {
        const char* name;
        bool answerInTime;  // the outcome comes before the time-out
        bool expected;
    };
    const Case cases[] = {{"outcome true", true, true}, {"time-out", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sender = std::make_unique<Emitter>();
        auto calls = std::make_shared<int>(0);
        BleDone kept;
        const bool ok = BleAwait(c.answerInTime ? 1000 : 20, [&](QObject* ctx, const BleDone& done) {
            kept = done;
            QObject::connect(sender.get(), &Emitter::fired, ctx, [calls, done](int value) {
                ++*calls;
                done(value == 1);
            });
            if (c.answerInTime) QTimer::singleShot(0, ctx, [&sender] { emit sender->fired(1); });
        });
        EXPECT_EQ(ok, c.expected);
        const int during = *calls;
        EXPECT_EQ(during, c.answerInTime ? 1 : 0);

        // After the wait: a late write confirmation, an error of a dropped link...
        emit sender->fired(0);
        emit sender->fired(1);
        QCoreApplication::processEvents();
        EXPECT_EQ(*calls, during);
        kept(false);  // a copy of `done` held past the wait does nothing
        kept(true);
        QCoreApplication::processEvents();
    }
}

// An outcome given at once, from within the start function, ends the wait without running an
// event loop for the time-out.
TEST(BleAwait, OutcomeFromTheStartFunction) {
    App();
    for (const bool result : {true, false}) {
        const bool ok = BleAwait(60000, [&](QObject*, const BleDone& done) { done(result); });
        EXPECT_EQ(ok, result);
    }
}

// Only the first outcome counts; the second is ignored.
TEST(BleAwait, FirstOutcomeWins) {
    App();
    const bool ok = BleAwait(1000, [](QObject* ctx, const BleDone& done) {
        QTimer::singleShot(0, ctx, [done] {
            done(false);
            done(true);
        });
    });
    EXPECT_FALSE(ok);
}

}  // namespace

#include "test_ble_await.moc"
