/*
 * Checks the countdown wording, the status dialog that counts down on its OK button and closes
 * itself at zero, the splash controller's two signals, and the about box with its links. Most
 * tests drive the countdown by calling tick() by hand instead of waiting; where the real timer
 * must run, its interval is cut to one millisecond first. Message boxes, shell opens and error
 * texts go through process-wide hooks that the tests replace with scripted ones and set back
 * before they end, so that later tests see the defaults.
 */
#include "gui/shell/about_dialog.h"
#include "gui/shell/status_dialog.h"
#include "platform/core/message_service.h"
#include "platform/qt/control_id.h"
#include "platform/qt/shell_execute.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One takes the singular; zero and every larger count take the plural.
TEST(CountdownTextTest, OneSecondIsSingular)
{
    EXPECT_EQ(countdownText(1), "Closing in 1 second");
    EXPECT_EQ(countdownText(5), "Closing in 5 seconds");
    EXPECT_EQ(countdownText(0), "Closing in 0 seconds");
}

// The button starts at 5, and each tick takes off one second, so four ticks end at "1 second". The
// fifth tick reaches zero, which hides the dialog, finishes it with 1 and stops the timer.
TEST(StatusDialogTest, CountsDownOnTheButtonAndClosesAtZero)
{
    CStatusDialog dialog(nullptr, 5, "Code generation is complete.", "Code Generator Status");
    QStringList texts;
    int result = 0;
    QObject::connect(&dialog, &QDialog::finished, [&](int r) { result = r; });
    dialog.ShowModeless();
    EXPECT_EQ(dialog.windowTitle(), "Code Generator Status");
    EXPECT_EQ(platform::findControl<QLineEdit>(&dialog, CStatusDialog::kMessageId)->text(),
              "Code generation is complete.");
    EXPECT_TRUE(dialog.countdown().isRunning());
    texts << dialog.okButton()->text();
    for (int i = 0; i < 4; ++i) {
        dialog.countdown().tick();
        texts << dialog.okButton()->text();
    }
    EXPECT_EQ(texts, (QStringList{"Closing in 5 seconds", "Closing in 4 seconds", "Closing in 3 seconds",
                                  "Closing in 2 seconds", "Closing in 1 second"}));
    EXPECT_TRUE(dialog.isVisible());
    dialog.countdown().tick();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(dialog.countdown().isRunning());
}

// With a one-millisecond interval, exec() returns by itself. An empty title gives the dialog
// "Status".
TEST(StatusDialogTest, RunsModallyOnAShortTimer)
{
    CStatusDialog dialog(nullptr, 3, "Report complete", "");
    dialog.countdown().setInterval(1);
    EXPECT_EQ(dialog.exec(), 1);
    EXPECT_EQ(dialog.windowTitle(), "Status");
    EXPECT_EQ(dialog.countdown().secondsLeft(), 0u);
}

// One tick from 5 leaves 4. Clicking OK then closes the dialog and stops the timer with those 4
// seconds left, rather than running them out.
TEST(StatusDialogTest, OkStopsTheTimerAndZeroSecondsWaits)
{
    CStatusDialog dialog(nullptr, 5, "done", "Report Status");
    dialog.ShowModeless();
    dialog.countdown().tick();
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.countdown().isRunning());
    EXPECT_EQ(dialog.countdown().secondsLeft(), 4u);

    // Zero seconds starts no countdown: the button reads plain "OK" and the dialog stays up until
    // it is accepted.
    CStatusDialog waiting(nullptr, 0, "done", "Report Status");
    waiting.ShowModeless();
    EXPECT_FALSE(waiting.countdown().isRunning());
    EXPECT_EQ(waiting.okButton()->text(), "OK");
    waiting.accept();
    EXPECT_FALSE(waiting.isVisible());
}

// Collects the splash-closed signals.
struct SplashRun {
    // The spies are set up before the constructor body calls start(), so they catch any signal the
    // start emits.
    SplashController controller;
    QSignalSpy closed{&controller, &SplashController::splashClosed};
    QSignalSpy ended{&controller, &SplashController::splashEnded};
    explicit SplashRun(unsigned seconds) { controller.start(seconds); }
    AboutDialog* dialog() { return controller.dialog(); }
    // Waits for the notification to arrive (up to two seconds, as a loaded machine may need), then a
    // little longer so that a second, unwanted one would show.
    int settle(int expected)
    {
        // With nothing expected there is nothing to wait for; only the short wait below runs,
        // which is enough for an unwanted signal to show up.
        if (expected > 0) {
            const bool arrived = QTest::qWaitFor([&] { return closed.count() >= expected; }, 2000);
            static_cast<void>(arrived); // the count below tells
        }
        QTest::qWait(40);
        return static_cast<int>(closed.count());
    }
};

TEST(SplashTest, OkAndTheEndOfTheCountdownSignalOnce)
{
    {
        SplashRun run(5);
        ASSERT_NE(run.dialog(), nullptr);
        EXPECT_EQ(run.dialog()->windowTitle(), "Welcome to OMBAgen!");
        EXPECT_EQ(run.dialog()->okButton()->text(), "Closing in 5 seconds");
        EXPECT_EQ(run.settle(0), 0);
        EXPECT_EQ(run.ended.count(), 0);
        // The tick takes the button from 5 to 4. OK then emits closed and ended once each and
        // frees the dialog.
        run.dialog()->countdown().tick();
        EXPECT_EQ(run.dialog()->okButton()->text(), "Closing in 4 seconds");
        QTest::mouseClick(run.dialog()->okButton(), Qt::LeftButton);
        EXPECT_EQ(run.settle(1), 1);
        EXPECT_EQ(run.ended.count(), 1);
        EXPECT_EQ(run.dialog(), nullptr); // closed and freed
    }
    {
        // Two ticks from 2 reach zero, and the countdown's end signals just as OK does.
        SplashRun run(2);
        run.dialog()->countdown().tick();
        EXPECT_EQ(run.dialog()->okButton()->text(), "Closing in 1 second");
        run.dialog()->countdown().tick();
        EXPECT_EQ(run.settle(1), 1);
        EXPECT_EQ(run.ended.count(), 1);
        EXPECT_EQ(run.dialog(), nullptr);
    }
    {
        // On its real (shortened) timer.
        Countdown::setDefaultInterval(1);
        SplashRun run(3);
        Countdown::setDefaultInterval(1000);
        EXPECT_TRUE(run.closed.wait(2000));
        EXPECT_EQ(run.settle(1), 1);
        EXPECT_EQ(run.ended.count(), 1);
    }
}

// Esc and the close box never offer New Project, but they end the splash (and start-up) as OK does.
TEST(SplashTest, EscAndTheCloseBoxEndItWithoutTheClosedSignal)
{
    {
        // Esc ends the splash without splashClosed: closed stays at 0 while ended counts 1.
        SplashRun run(5);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(run.dialog(), &esc);
        EXPECT_EQ(run.settle(0), 0);
        EXPECT_EQ(run.ended.count(), 1); // start-up ends all the same
        EXPECT_EQ(run.dialog(), nullptr);
    }
    {
        SplashRun run(5);
        run.dialog()->close();
        EXPECT_EQ(run.settle(0), 0);
        EXPECT_EQ(run.ended.count(), 1); // start-up ends all the same
        EXPECT_EQ(run.dialog(), nullptr);
    }
}

TEST(AboutBoxTest, PlainBoxHasNoTimerAndNoWelcome)
{
    // Shown without start(), the box runs no countdown and its button reads plain "OK".
    AboutDialog about;
    about.ShowModeless();
    EXPECT_EQ(about.windowTitle(), "About OMBAgen");
    EXPECT_FALSE(about.countdown().isRunning());
    EXPECT_EQ(about.okButton()->text(), "OK");
    EXPECT_EQ(platform::findControl<QLabel>(&about, AboutDialog::kVersionId)->text(), "OMBAgen Version 1.12");
    EXPECT_EQ(AboutDialog::buildNumberText(), "Build Number 414");

    // The screenshot lets a person check the look of the box.
    EXPECT_TRUE(about.grab().save(QStringLiteral(KORVANE_BUILD_DIR "/about_box.png")));
    about.accept();
    EXPECT_FALSE(about.isVisible());
}

TEST(AboutBoxTest, LinksShowTheirTargetAndReportAFailedOpen)
{
    // The scripted messages record each box in place of showing it.
    platform::ScopedScriptedMessages messages;
    std::vector<std::string> opened;
    // Each open is recorded as verb and target. The first call returns 42, which counts as success
    // since no box follows it. Every later call returns 31.
    const platform::ShellExecuteHandler previous =
        platform::setShellExecuteHandler([&](const std::string& verb, const std::string& target) {
            opened.push_back(verb + " " + target);
            return opened.size() == 1 ? 42 : 31;
        });
    // Only 31 is given a reason; every other code gets an empty one.
    AboutDialog::setErrorTextProvider([](int code) { return code == 31 ? std::string("No association.") : ""; });
    AboutDialog about;
    about.ShowModeless();
    // Entry 5 is the mail link, control 1160. It is drawn underlined in blue under a pointing-hand
    // cursor, while entry 0, a logo, is not underlined.
    const AboutDialog::Link& support = about.links()[5];
    ASSERT_EQ(support.controlId, 1160);
    EXPECT_TRUE(support.label->font().underline());
    EXPECT_EQ(support.label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_FALSE(about.links()[0].label->font().underline()); // a logo
    EXPECT_EQ(support.label->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseMove(support.label, support.label->rect().center());
    QMouseEvent move(QEvent::MouseMove, support.label->rect().center(), support.label->mapToGlobal(QPoint()),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(support.label, &move);
    EXPECT_EQ(about.statusText(), "mailto:support@korvane-systems.example");

    // The click is the handler's first call, so it returns 42 and no box appears.
    QTest::mouseClick(support.label, Qt::LeftButton);
    EXPECT_TRUE(messages->boxes().empty());
    // The second open returns 31. The box names the verb and the target and gives the provider's
    // reason, under the caption "Error". Once the open has failed, the wait cursor is gone.
    about.openLink(1159);
    ASSERT_EQ(messages->boxes().size(), 1u);
    EXPECT_EQ(messages->boxes()[0].text,
              "Unable to execute command \"open https://www.korvane-systems.example/\"\nReason: No association.");
    EXPECT_EQ(messages->boxes()[0].caption, "Error");
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr); // the wait cursor ended
    about.accept();
    // Both hooks are put back so that later tests use the defaults.
    platform::setShellExecuteHandler(previous);
    AboutDialog::setErrorTextProvider(nullptr);
}

} // namespace
