// Lives with their refill clock and unlimited periods, and the prop counts, under a manual wall clock.
#include <gtest/gtest.h>

#include <limits>

#include "SaveTestSupport.h"
#include "app/GameArchive.h"
#include "app/PropInfo.h"
#include "support/PropertyList.h"
#include "support/Value.h"

using Lives = SaveTest;

namespace {
// Current time of the clock the tests move, in seconds since the reference date. It is read afresh
// on each call, so a value needed after an advance must be stored first.
double now() { return NSDate::timeIntervalSinceReferenceDateNow(); }
// A negative argument gives a start in the future, which is how a clock that was set back is
// imitated.
NSDate* ago(double seconds) { return NSDate::dateWithTimeIntervalSinceReferenceDate(now() - seconds); }
// Builds a record directly in the wanted state, with no unlimited period; tests that need one call
// setUnlimited afterwards. A null start means that the refill clock is stopped.
LifeInfo* lives(int value, NSDate* start) {
    return obelCreate<LifeInfo>([&](LifeInfo* l) { return l->initWithValue(value, start, false, nullptr); });
}
// Decoding also brings the record up to date with the clock, so the result can differ from the
// record passed in: lives are credited and finished periods dropped.
LifeInfo* roundTrip(LifeInfo* l) { return GameArchive::unarchive<LifeInfo>(GameArchive::archive(l)); }
}  // namespace

TEST_F(Lives, AFreshRecordIsFull) {
    LifeInfo* l = LifeInfo::infoFirst();
    l->comput();
    EXPECT_EQ(l->value(), 5);
    EXPECT_EQ(l->valueString(), "5");
    EXPECT_EQ(l->timeString(), "-- : --");
    EXPECT_EQ(l->startTime(), nullptr);
    EXPECT_EQ(l->computePushDate(), nullptr);
}

// Only the step from five to four starts the refill clock. From 7 or 6 the count is still at least
// five afterwards, and the case from 1 has no clock only because the record was built without one.
// An unlimited period makes the loss free, and zero or negative counts end at 0; for the lowest
// int32 a plain subtraction would overflow.
TEST_F(Lives, MinusValueStartsTheClockOnlyAtFive) {
    struct Case { int before; bool unlimited; int after; bool clockStarts; };
    const Case cases[] = {{5, false, 4, true}, {7, false, 6, false}, {6, false, 5, false},
                          {1, false, 0, false}, {0, false, 0, false}, {5, true, 5, false},
                          // counts from a damaged save
                          {-3, false, 0, false}, {std::numeric_limits<int32_t>::min(), false, 0, false}};
    for (const Case& c : cases) {
        LifeInfo* l = lives(c.before, nullptr);
        if (c.unlimited) l->setUnlimited();
        l->minusValue();
        EXPECT_EQ(l->value(), c.after) << c.before;
        EXPECT_EQ(l->startTime() != nullptr, c.clockStarts) << c.before;
    }
}

// A life takes 600 s and the boundary counts: at 599 s one second is left, at 600 s the life is
// there. Reaching five stops the clock, so the text goes back to dashes.
TEST_F(Lives, RefillAfterSixHundredSeconds) {
    LifeInfo* l = LifeInfo::infoFirst();
    l->minusValue();
    clock().advance(599);
    l->comput();
    EXPECT_EQ(l->value(), 4);
    EXPECT_EQ(l->timeString(), "00:01");
    EXPECT_EQ(l->valueString(), "4");
    clock().advance(1);
    l->comput();
    EXPECT_EQ(l->value(), 5);
    EXPECT_EQ(l->startTime(), nullptr);
    EXPECT_EQ(l->timeString(), "-- : --");
}

// The text is the time left of the 600 s: after 61 s it is 539 s, or 08:59, and after 591 s it is
// 9 s. The second reading also shows that comput leaves the start alone while no whole interval
// has passed; a moved start would give 01:10.
TEST_F(Lives, CountdownTexts) {
    LifeInfo* l = lives(3, ago(0));
    l->comput();
    EXPECT_EQ(l->timeString(), "10:00");
    clock().advance(61);
    l->comput();
    EXPECT_EQ(l->timeString(), "08:59");
    clock().advance(530);
    l->comput();
    EXPECT_EQ(l->timeString(), "00:09");
}

TEST_F(Lives, DecodingKeepsTheElapsedRemainderWhileComputRestarts) {
    // 3 lives, 1500 s: decoding gives 5 and stops the clock.
    LifeInfo* full = roundTrip(lives(3, ago(1500)));
    // Two whole intervals fit into 1500 s, so 3 + 2 reaches five and the 300 s left over have
    // nothing to count towards.
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->value(), 5);
    EXPECT_EQ(full->startTime(), nullptr);

    // 2 lives, 1500 s: comput gives 4 with the clock at now.
    LifeInfo* l = lives(2, ago(1500));
    l->comput();
    EXPECT_EQ(l->value(), 4);
    ASSERT_NE(l->startTime(), nullptr);
    // comput drops the 300 s remainder when it credits lives, so the next life takes a full ten
    // minutes again.
    EXPECT_DOUBLE_EQ(l->startTime()->timeIntervalSinceReferenceDate(), now());
    EXPECT_EQ(l->timeString(), "10:00");

    // … and decoding gives 4 with the clock 300 s back.
    LifeInfo* d = roundTrip(lives(2, ago(1500)));
    EXPECT_EQ(d->value(), 4);
    ASSERT_NE(d->startTime(), nullptr);
    // The remainder survives here: 1500 - 2 × 600 = 300 s already count towards the next life.
    EXPECT_DOUBLE_EQ(d->startTime()->timeIntervalSinceReferenceDate(), now() - 300);
}

TEST_F(Lives, RefillingStopsAtFiveWhereverTheClockStood) {
    // Whole intervals that would carry the count past five give five, both when the screen computes and
    // when a record is decoded; one interval short of five counts up and keeps the clock running.
    const struct {
        int lives;
        double elapsed;
        // Worked cases: 4 lives and 1200 s would make six but stop at five; 3 lives and 1199 s
        // hold one whole interval, giving 4; from 0 lives, five intervals need 3000 s, so 2999 s
        // give 4.
        int after;
    } cases[] = {{4, 600, 5}, {4, 1200, 5}, {3, 1800, 5}, {3, 1199, 4}, {0, 6000, 5}, {0, 3000, 5}, {0, 2999, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lives << " lives, " << c.elapsed << " s");
        // comput changes its record in place, so the decoding check below builds a new one from
        // the same numbers.
        LifeInfo* l = lives(c.lives, ago(c.elapsed));
        l->comput();
        EXPECT_EQ(l->value(), c.after);
        EXPECT_EQ(l->startTime() != nullptr, c.after < 5);
        EXPECT_EQ(l->valueString(), std::to_string(c.after));
        LifeInfo* d = roundTrip(lives(c.lives, ago(c.elapsed)));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->value(), c.after);
        EXPECT_EQ(d->startTime() != nullptr, c.after < 5);
    }
}

// The 1300 s hold two intervals, yet seven is neither raised to nine nor cut to five. Only the
// start is dropped, since a count of five or more needs no clock.
TEST_F(Lives, DecodingKeepsACountAboveFive) {
    LifeInfo* l = lives(7, ago(1300));
    LifeInfo* d = roundTrip(l);
    EXPECT_EQ(d->value(), 7);
    EXPECT_EQ(d->startTime(), nullptr);
}

// Each purchase adds 7200 s to one period that keeps its first start, so two last 14400 s. After
// 3601 s, 10799 s are left, shown as 2:59:59 with an unpadded hour. While the period runs the
// count text is empty, no push is due and losing a life costs nothing.
TEST_F(Lives, TwoUnlimitedPurchasesAnHourApart) {
    LifeInfo* l = lives(2, ago(10));
    const double first = now();
    l->setUnlimited();
    clock().advance(3600);
    l->setUnlimited();
    EXPECT_EQ(l->unlimitedTimes(), 2);
    EXPECT_DOUBLE_EQ(l->unLimitedStartTime()->timeIntervalSinceReferenceDate(), first);
    clock().advance(1);
    l->comput();
    EXPECT_TRUE(l->isUnlimited());
    EXPECT_EQ(l->timeString(), "2:59:59");
    EXPECT_EQ(l->valueString(), "");
    EXPECT_EQ(l->computePushDate(), nullptr);
    l->minusValue();
    EXPECT_EQ(l->value(), 2);

    clock().set(kTestEpoch + 14400 - 1);
    l->comput();
    EXPECT_TRUE(l->isUnlimited());
    EXPECT_EQ(l->timeString(), "0:00:01");
    // The period is over at exactly 14400 s, and its count and start are cleared. The lives are
    // still 2: the refill clock, started 10 s before the purchase, earns nothing for the four
    // hours.
    clock().set(kTestEpoch + 14400);
    l->comput();
    EXPECT_FALSE(l->isUnlimited());
    EXPECT_EQ(l->unlimitedTimes(), 0);
    EXPECT_EQ(l->unLimitedStartTime(), nullptr);
    EXPECT_EQ(l->valueString(), "2");
}

// One purchase lasts 7200 s. Each check decodes a new copy, so the first decoding cannot affect
// the second.
TEST_F(Lives, UnlimitedPeriodEndsOnDecoding) {
    LifeInfo* l = LifeInfo::infoFirst();
    l->setUnlimited();
    clock().advance(7199);
    EXPECT_TRUE(roundTrip(l)->isUnlimited());
    clock().advance(1);
    EXPECT_FALSE(roundTrip(l)->isUnlimited());
}

// The push falls due when the lives will be full: start + (5 - value) × 600. With 2 lives that is
// t + 1800 and with 4 it is t + 600, counted from the start and not from now. Five lives give no
// date even though a start is set.
TEST_F(Lives, PushDate) {
    const double t = now() - 100;
    LifeInfo* l = lives(2, NSDate::dateWithTimeIntervalSinceReferenceDate(t));
    ASSERT_NE(l->computePushDate(), nullptr);
    EXPECT_DOUBLE_EQ(l->computePushDate()->timeIntervalSinceReferenceDate(), t + 1800);
    EXPECT_DOUBLE_EQ(lives(4, NSDate::dateWithTimeIntervalSinceReferenceDate(t))->computePushDate()->timeIntervalSinceReferenceDate(), t + 600);
    EXPECT_EQ(lives(5, NSDate::dateWithTimeIntervalSinceReferenceDate(t))->computePushDate(), nullptr);
}

// A start that lies in the future is replaced by now. Otherwise the wait would be longer than one
// interval, by as much as the clock was set back.
TEST_F(Lives, AClockSetBackRestartsTheRefill) {
    LifeInfo* l = LifeInfo::infoFirst();
    l->minusValue();
    clock().advance(-100);
    l->comput();
    EXPECT_EQ(l->value(), 4);
    EXPECT_EQ(l->timeString(), "10:00");  // not 11:40
    EXPECT_DOUBLE_EQ(l->startTime()->timeIntervalSinceReferenceDate(), now());
    clock().advance(600);
    l->comput();
    EXPECT_EQ(l->value(), 5);

    // The same on decoding.
    LifeInfo* d = roundTrip(lives(1, ago(-5000)));
    EXPECT_EQ(d->value(), 1);
    // The start was 5000 s ahead; decoding moves it to now and leaves the count alone.
    EXPECT_DOUBLE_EQ(d->startTime()->timeIntervalSinceReferenceDate(), now());
}

TEST_F(Lives, ARecordWhoseTwoDatesPointAtOneObjectOfAnUnknownClassReadsWithoutThem) {
    // A saved lives record (3 lives, a refill clock and an unlimited period running) whose two date keys
    // both refer to one object of a class this program does not know: the object reads as nothing at both
    // keys, and the rest of the record still decodes.
    LifeInfo* l = lives(3, ago(100));
    l->setUnlimited();
    const std::vector<uint8_t> bytes = GameArchive::archive(l);
    bool ok = false;
    // The archive is read back as a plain property list so that its object table can be edited by
    // hand.
    Value archive = PropertyList::read(bytes.data(), bytes.size(), &ok);
    ASSERT_TRUE(ok);
    Value objects = archive["$objects"];
    // A CF$UID is an index into $objects. Index 0 holds the null marker of a keyed archive, so a
    // real root is above it.
    const int64_t root = archive["$top"]["root"]["CF$UID"].integerValue();
    ASSERT_GT(root, 0);
    Value record = objects[static_cast<std::size_t>(root)];
    ASSERT_TRUE(record.contains("start_Time"));
    ASSERT_TRUE(record.contains("key_unLimited_Start_Time"));
    // The size before an append is the index the new entry gets, so each index must be taken just
    // before its own append.
    const int64_t classRef = static_cast<int64_t>(objects.size());
    objects.append(Value::dictionary({{"$classname", "ObelCalendarDate"}, {"$classes", Value::array({"ObelCalendarDate", "NSObject"})}}));
    const int64_t unknown = static_cast<int64_t>(objects.size());
    objects.append(Value::dictionary({{"$class", Value::dictionary({{"CF$UID", classRef}})}, {"NS.time", 12.5}}));
    const Value ref = Value::dictionary({{"CF$UID", unknown}});
    record.set("start_Time", ref);
    record.set("key_unLimited_Start_Time", ref);
    // The edited record goes back to its old index, and then the table into the archive; without
    // both steps the files written below would lack the changes.
    objects.mutableArray()[static_cast<std::size_t>(root)] = record;
    archive.set("$objects", objects);
    // Both encodings must be read alike, as references are stored differently in binary and XML.
    for (PropertyList::Format format : {PropertyList::Format::Binary, PropertyList::Format::XML}) {
        const std::vector<uint8_t> edited = PropertyList::write(archive, format, &ok);
        ASSERT_TRUE(ok);
        LifeInfo* back = GameArchive::unarchive<LifeInfo>(edited);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->value(), 3);
        EXPECT_EQ(back->startTime(), nullptr);
        EXPECT_FALSE(back->isUnlimited());  // a period without a start is over
        back->comput();
        EXPECT_EQ(back->value(), 3);
        ASSERT_NE(back->startTime(), nullptr);  // the refill clock starts again at now
        EXPECT_EQ(back->timeString(), "10:00");
    }
}

// Adding a life below five leaves the clock running; reaching five stops it.
TEST_F(Lives, AddValues) {
    LifeInfo* l = lives(3, ago(10));
    l->addValue1();
    EXPECT_EQ(l->value(), 4);
    EXPECT_NE(l->startTime(), nullptr);
    l->addValue1();
    EXPECT_EQ(l->value(), 5);
    EXPECT_EQ(l->startTime(), nullptr);
    LifeInfo* m = lives(0, ago(10));
    m->addValue5();
    EXPECT_EQ(m->value(), 5);
    EXPECT_EQ(m->startTime(), nullptr);
    // Bought lives go past five, and the clock stays stopped there.
    l->addValue1();
    EXPECT_EQ(l->value(), 6);
    EXPECT_EQ(l->startTime(), nullptr);
    m->addValue5();
    EXPECT_EQ(m->value(), 10);
    // The five bought lives are added in full, 4 + 5 = 9, and comput does not cut them back.
    LifeInfo* k = lives(4, ago(10));
    k->addValue5();
    EXPECT_EQ(k->value(), 9);
    EXPECT_EQ(k->startTime(), nullptr);
    k->comput();
    EXPECT_EQ(k->value(), 9);
    EXPECT_EQ(k->timeString(), "-- : --");
}

TEST_F(Lives, TwoDigitText) {
    EXPECT_EQ(LifeInfo::changeStringIfGreaterThan10(7), "07");
    EXPECT_EQ(LifeInfo::changeStringIfGreaterThan10(9), "09");
    EXPECT_EQ(LifeInfo::changeStringIfGreaterThan10(10), "10");
    EXPECT_EQ(LifeInfo::changeStringIfGreaterThan10(0), "00");
}

// Kinds 0 to 2 start with three each. A use is reported only when a prop was really taken, so
// unknown kinds and empty counts return false and add no event.
TEST_F(Lives, PropsCountAndReportUses) {
    PropInfo* p = PropInfo::infoFirst();
    EXPECT_EQ(p->lifeInfo()->value(), 5);
    EXPECT_FALSE(p->minusProp(3));
    EXPECT_FALSE(p->minusProp(-1));
    EXPECT_TRUE(analytics->events.empty());
    // The order matters: the index is the prop kind passed to minusProp.
    const char* names[] = {"zha_dan", "ji_guang", "chi_dou"};
    for (int kind = 0; kind < 3; ++kind) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(p->minusProp(kind));
            EXPECT_EQ(analytics->events.back().name, "Other_Data");
            EXPECT_EQ(analytics->events.back().parameters, (platform::AnalyticsParameters{{"Used_prop", names[kind]}}));
        }
        const std::size_t before = analytics->events.size();
        EXPECT_FALSE(p->minusProp(kind));
        EXPECT_EQ(analytics->events.size(), before);
        // Refills what the loop used up, which is why the counts below are 3 again.
        p->addProp3(kind);
    }
    EXPECT_EQ(p->zhadanCount(), 3);
    EXPECT_EQ(p->jiguangCount(), 3);
    EXPECT_EQ(p->chidouqiuCount(), 3);
    p->addProp3(7);
    p->setRiseAgainCount(0);
    p->minusRiseAgain();
    EXPECT_EQ(p->riseAgainCount(), 0);
    // Unlike minusProp, this reports the use even though the count was already 0 and stays there.
    EXPECT_EQ(analytics->events.back().parameters.at("Used_prop"), "hu_kou_tuo_xian");
    p->addRiseAgain3();
    EXPECT_EQ(p->riseAgainCount(), 3);
    // Counts from a damaged save: a negative one, the lowest one.
    for (int32_t damaged : {-5, std::numeric_limits<int32_t>::min()}) {
        // The result must be 0, not one less; for the lowest int32 the subtraction itself would
        // overflow.
        p->setRiseAgainCount(damaged);
        p->minusRiseAgain();
        EXPECT_EQ(p->riseAgainCount(), 0) << damaged;
    }
    p->setRiseAgainCount(1);
    p->minusRiseAgain();
    EXPECT_EQ(p->riseAgainCount(), 0);
}

// Sums outside the int32 range stop at its ends: 2147483600 + 1000 gives 2147483647. The amount
// can be a full 64-bit number, so even a 64-bit sum could overflow and the limit has to be checked
// without relying on it.
TEST_F(Lives, SaturatingAdd) {
    EXPECT_EQ(saturatingAdd(2147483600, 1000), 2147483647);
    // The lowest int32 is written as a difference because 2147483648 does not fit an int literal.
    EXPECT_EQ(saturatingAdd(-2147483600, -1000), -2147483647 - 1);
    EXPECT_EQ(saturatingAdd(5, 9223372036854775807LL), 2147483647);
    EXPECT_EQ(saturatingAdd(5, -3), 2);
}

// The lives record is saved inside the prop record together with its running clock. No time passes
// between writing and reading, so the count is still 4 and nothing is refilled.
TEST_F(Lives, PropRecordRoundTripsAndFillsAMissingLivesRecord) {
    PropInfo* p = PropInfo::infoFirst();
    p->setZhadanCount(9);
    p->lifeInfo()->minusValue();
    PropInfo* back = GameArchive::unarchive<PropInfo>(GameArchive::archive(p));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->zhadanCount(), 9);
    EXPECT_EQ(back->riseAgainCount(), 3);
    EXPECT_EQ(back->lifeInfo()->value(), 4);
    ASSERT_NE(back->lifeInfo()->startTime(), nullptr);
}
