/*
 * Exercises a record that holds one pending event, passed from whoever posts it to the program
 * that polls for it. begin_poll() opens a round: it drops what is pending and stores the exchange
 * text. Posts then fill the record, from the same thread, another thread, a timer or a source
 * callback, and fetch() or wait() hands the result out. The order matters, since a post made
 * before begin_poll() is lost.
 */
#include "platform/qwin/events.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// ev_ and text_ are the outputs that fetch() and wait() fill. GoogleTest builds a new fixture
// object for each test, so no event carries over.
class EventsTest : public ::testing::Test {
protected:
    void SetUp() override { rec_.reset(); }
    EventRecord rec_;
    PolledEvent ev_;
    std::string text_;
};

TEST_F(EventsTest, PollDropsWhatWasPostedBeforeIt) {
    rec_.post(30, 'a', event_kind_character, ready_char);  // typed while the program computed
    rec_.post_timer();
    rec_.begin_poll("field");
    EXPECT_FALSE(rec_.fetch(ev_, text_));
    EXPECT_EQ(rec_.exchange_text(), "field");

    rec_.post(48, 'b', event_kind_character, ready_char);
    ASSERT_TRUE(rec_.fetch(ev_, text_));
    EXPECT_EQ(ev_.scan, 48);
    EXPECT_EQ(ev_.character, 'b');
}

TEST_F(EventsTest, LaterPostReplacesAnUnfetchedOne) {
    rec_.begin_poll("");
    rec_.post(30, 'a', event_kind_character, ready_char);
    // There is no queue: the second post overwrites scan, character, kind and ready together, and
    // the 'a' is gone.
    rec_.post(75, 37, event_kind_extended, ready_key_down);
    ASSERT_TRUE(rec_.fetch(ev_, text_));
    EXPECT_EQ(ev_.scan, 75);
    EXPECT_EQ(ev_.character, 37);
    EXPECT_EQ(ev_.kind, event_kind_extended);
    EXPECT_EQ(ev_.ready, ready_key_down);
}

TEST_F(EventsTest, MouseKeepsAPostedKindAndTheTimerOnlySetsSpecial) {
    rec_.begin_poll("");
    rec_.post_timer();
    ASSERT_TRUE(rec_.fetch(ev_, text_));
    EXPECT_EQ(ev_.kind, event_special_timer);
    EXPECT_EQ(ev_.ready, ready_none);

    rec_.begin_poll("");
    rec_.post(1, 27, event_kind_character, ready_char);
    // The mouse post changes ready but leaves the kind of the unfetched key alone, so a caller
    // must look at both; the kind becomes mouse only when nothing was posted before, as in the
    // last round below.
    rec_.post_mouse({msg_left_down, mk_left_button, 12, 34});
    ASSERT_TRUE(rec_.fetch(ev_, text_));
    EXPECT_EQ(ev_.kind, event_kind_character);
    EXPECT_EQ(ev_.ready, ready_mouse);
    EXPECT_EQ(rec_.last_mouse().message, msg_left_down);
    EXPECT_EQ(rec_.last_mouse().y, 34);

    rec_.begin_poll("");
    EXPECT_EQ(rec_.last_mouse().message, mouse_message_none);
    rec_.post_mouse({msg_mouse_move, 0, 1, 2});
    ASSERT_TRUE(rec_.fetch(ev_, text_));
    EXPECT_EQ(ev_.kind, event_kind_mouse);
}

TEST_F(EventsTest, TextAndEventArriveTogetherAndTheTextIsCut) {
    rec_.begin_poll(std::string(90, 'f'));
    EXPECT_EQ(rec_.exchange_text().size(), 80u);
    rec_.post_with_text(std::string(85, 'x'), 13, 0, event_kind_paste, 110);
    ASSERT_TRUE(rec_.fetch(ev_, text_));
    EXPECT_EQ(ev_.kind, event_kind_paste);
    EXPECT_EQ(text_, std::string(80, 'x'));
    // The explicit length 5 carries the NUL into the view; the stored text ends in front of it.
    rec_.begin_poll(std::string_view("ab\0cd", 5));
    EXPECT_EQ(rec_.exchange_text(), "ab");
}

TEST_F(EventsTest, WaitWakesOnAPostFromAnotherThreadAndTimesOutWithout) {
    rec_.begin_poll("");
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(rec_.wait(ev_, text_, 30ms));
    // The bound lies 5 ms under the timeout to leave room for clock granularity.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 25ms);

    std::thread shell([this] {
        std::this_thread::sleep_for(20ms);
        rec_.post(28, 13, event_kind_character, ready_char);
    });
    t0 = std::chrono::steady_clock::now();
    // The long timeout separates the two outcomes: returning within 5 s means that the post woke
    // the wait, not that the 10 s ran out.
    ASSERT_TRUE(rec_.wait(ev_, text_, 10s));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
    EXPECT_EQ(ev_.character, 13);
    shell.join();
}

TEST_F(EventsTest, SourceIsAskedUntilSomethingIsPosted) {
    int32_t calls = 0;
    // wait() calls the source repeatedly and stops once something is posted. The post happens in
    // call 3, so calls stays at 3 although the source would return true once more.
    rec_.set_source([&] {
        ++calls;
        if (calls == 3) rec_.post(2, '1', event_kind_character, ready_char);
        return calls < 5;
    });
    rec_.begin_poll("");
    ASSERT_TRUE(rec_.wait(ev_, text_, 1s));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(ev_.character, '1');

    rec_.set_source([] { return false; });
    rec_.begin_poll("");
    EXPECT_FALSE(rec_.wait(ev_, text_, 10ms));
}

TEST_F(EventsTest, TimerTicksIntoTheRecordUntilStopped) {
    TickTimer timer;
    timer.start(rec_, 10ms);
    EXPECT_TRUE(timer.running());
    rec_.begin_poll("");
    ASSERT_TRUE(rec_.wait(ev_, text_, 5s));
    EXPECT_EQ(ev_.kind, event_special_timer);
    timer.stop();
    EXPECT_FALSE(timer.running());
    // Drops a tick that came in before stop(); the 40 ms that follow would cover four periods of a
    // timer still running.
    rec_.begin_poll("");
    EXPECT_FALSE(rec_.wait(ev_, text_, 40ms));
}

TEST_F(EventsTest, RightPressIsReportedOnceByTheQuery) {
    rec_.set_pointer({5, 6, false, true, false});
    PointerState p = rec_.query_pointer();
    EXPECT_TRUE(p.right_pressed);
    EXPECT_EQ(p.x, 5);
    // The first query uses up the press, while right_down goes on reporting the held button.
    p = rec_.query_pointer();
    EXPECT_FALSE(p.right_pressed);
    EXPECT_TRUE(p.right_down);
}

}  // namespace
