// The score merge: the server's records (a type-4 reply) against the local table, the upload of the
// local records that beat the server's, the friend list, the highest opened level, one save write per
// merge, and malformed replies that change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "DeliveryFixture.h"
#include "meta/FaceBook.h"
#include "app/KXScoredb.h"
#include "app/LevelCounts.h"
#include "support/NSArray.h"
#include "support/NSData.h"
#include "support/NSNumber.h"
#include "support/Value.h"

namespace merge {

// A score record as the test writes it: level, score, stars.
struct Rec {
    // Stars run from 0 to 3 in an accepted server record, and level 0 is not a valid level.
    int32_t level, score, stars;
    // Compares all three fields. Comparing two Tables relies on it, so a record that kept its
    // score but took the wrong stars still fails.
    bool operator==(const Rec&) const = default;
    // Orders by level first, as a number. std::sort uses it on both sides of the upload check, so
    // the order in which a request lists its records does not matter.
    bool operator<(const Rec& o) const { return std::tie(level, score, stars) < std::tie(o.level, o.score, o.stars); }
};
// gtest finds this operator through the namespace of Rec and prints failed comparisons with it,
// inside a Table or a vector too.
std::ostream& operator<<(std::ostream& o, const Rec& r) {
    return o << "{" << r.level << ", " << r.score << ", " << r.stars << "}";
}
using Table = std::map<std::string, Rec>;  // by key of the local dictionary

// The length is passed along, so the text is not cut at a NUL as a C string would be.
NSData* bytes(const std::string& text) { return NSData::dataWithBytes(text.data(), text.size()); }

// Replaces the local table with these records, keyed by "%d" of their level, the way the game stores them.
void setLocal(GameSaveInfos* s, const std::vector<Rec>& records) {
    NSMutableDictionary* table = NSMutableDictionary::dictionary();
    for (const Rec& r : records) {
        NSMutableDictionary* record = NSMutableDictionary::dictionary();
        ScoreInfo::setLevel(record, r.level, r.score, r.stars);
        table->setObject(record, std::to_string(r.level));
    }
    s->setNm_levelStarInfos(table);
    // Saving here puts the file in step with the record before a case begins. Cases that expect no
    // write still compare the file with the record, and would otherwise read what the previous
    // case left.
    GameDataManager::singleton()->saveAll();
}

// The local table as it stands, with the kinds of the stored values checked ("l" text, "c" and "t" numbers).
Table tableOf(const GameSaveInfos* s) {
    Table t;
    const NSDictionary* d = s ? s->nm_levelStarInfos() : nullptr;
    // A missing save or a missing table counts as an empty table, so it compares equal to a case
    // that expects no records.
    if (!d) return t;
    for (const auto& [key, value] : d->entries()) {
        auto* r = dynamic_cast<NSDictionary*>(value.get());
        EXPECT_NE(r, nullptr) << key;
        // EXPECT_NE does not stop the function, so a value that is not a dictionary has to be
        // stepped over before r is used.
        if (!r) continue;
        EXPECT_NE(dynamic_cast<NSString*>(r->objectForKey("l")), nullptr) << key;
        EXPECT_NE(dynamic_cast<NSNumber*>(r->objectForKey("c")), nullptr) << key;
        EXPECT_NE(dynamic_cast<NSNumber*>(r->objectForKey("t")), nullptr) << key;
        t[key] = {ScoreInfo::getLevel(r), ScoreInfo::getScore(r), ScoreInfo::getStar(r)};
    }
    return t;
}
// Builds the expected side of a comparison with tableOf. The keys are made from the levels, so a
// merge that stored level 6 under a key other than "6" would fail even with the right values. If a
// level is listed twice, the later record stays.
Table tableFrom(const std::vector<Rec>& records) {
    Table t;
    for (const Rec& r : records) t[std::to_string(r.level)] = r;
    return t;
}

// The records of an upload request's "s", sorted.
std::vector<Rec> uploaded(const NSDictionary* request) {
    std::vector<Rec> out;
    const Value v = Value::fromObject(request);
    for (const Value& r : v["s"].asArray())
        out.push_back({r["l"].intValue(), r["c"].intValue(), r["t"].intValue()});
    std::sort(out.begin(), out.end());
    return out;
}

// The records are pasted in as raw JSON text, so a caller can pass a broken record as easily as a
// good one.
std::string reply4(const std::string& records) { return R"({"m": 4, "r": )" + records + "}"; }

// None of the expected recomputed levels is 33, so finding 33 afterwards means the level was left
// alone. For example, recomputing from starred local levels 3 and 7 would give 8.
constexpr int32_t kUntouchedMaxUnlock = 33;

class Merge : public deliveryfixture::AppDelegateFixture {
protected:
    void SetUp() override {
        deliveryfixture::AppDelegateFixture::SetUp();
        // The upload names the player in its "i" field, and the checks look for this id there.
        FaceBook::getSingleton()->myFbInfo()->setFBId("player-7");
    }
    // A fresh start for one case: the local records and a recognisable highest opened level.
    void prepare(const std::vector<Rec>& local) {
        // Must come before setLocal, which saves: this way the file holds 33 as well, and cases
        // without a write find it there.
        save()->setNm_maxUnlockLevel(kUntouchedMaxUnlock);
        setLocal(save(), local);
        // One app serves all the cases of a loop, so the count of the previous case has to be
        // cleared.
        app->friendListRequests = 0;
    }
};

// Each case runs one reply through didReciveScores. A server record wins only with a strictly
// higher score, and an upload follows when a local record beats the server's or is missing there.
// With local 1000 and server 900 on level 3, the local record stays, an upload is made, and the
// highest opened level becomes 3 + 1 = 4.
TEST_F(Merge, ServerRecordsMeetTheLocalTableAsTheRulesSay) {
    struct Case {
        const char* what;
        std::vector<Rec> local;
        std::string reply;
        std::vector<Rec> after;
        bool upload;
        int32_t maxUnlock;
        int writes;
    };
    // A reply with an empty or absent list writes nothing and leaves the opened level at 33. A
    // reply with records writes once, even when the local table stays as it was, because the
    // opened level is recomputed from the starred records: starred levels 3 and 5 give 6, and a
    // lone level 20 without stars gives 1.
    const Case cases[] = {
        {"server records into an empty table", {},
         reply4(R"([{"l": "3", "c": 900, "t": 2}, {"l": "5", "c": 40, "t": 1}])"), {{3, 900, 2}, {5, 40, 1}}, false, 6,
         1},
        {"an empty reply with local records uploads them all", {{3, 1000, 2}, {7, 50, 1}}, reply4("[]"),
         {{3, 1000, 2}, {7, 50, 1}}, true, kUntouchedMaxUnlock, 0},
        {"both empty", {}, reply4("[]"), {}, false, kUntouchedMaxUnlock, 0},
        {"server 900 against local 1000 keeps the local record and uploads", {{3, 1000, 2}},
         reply4(R"([{"l": "3", "c": 900, "t": 3}])"), {{3, 1000, 2}}, true, 4, 1},
        {"server 1100 against local 1000 replaces it", {{3, 1000, 2}}, reply4(R"([{"l": "3", "c": 1100, "t": 3}])"),
         {{3, 1100, 3}}, false, 4, 1},
        {"equal scores keep the local record, stars and all", {{3, 1000, 2}},
         reply4(R"([{"l": "3", "c": 1000, "t": 3}])"), {{3, 1000, 2}}, false, 4, 1},
        {"server 999 against local 1000 (one below) uploads", {{3, 1000, 2}},
         reply4(R"([{"l": "3", "c": 999, "t": 3}])"), {{3, 1000, 2}}, true, 4, 1},
        {"server 1001 against local 1000 (one above) replaces", {{3, 1000, 2}},
         reply4(R"([{"l": "3", "c": 1001, "t": 1}])"), {{3, 1001, 1}}, false, 4, 1},
        {"a level only the server has comes down; one only the local table has goes up", {{3, 1000, 2}},
         reply4(R"([{"l": "9", "c": 10, "t": 1}])"), {{3, 1000, 2}, {9, 10, 1}}, true, 10, 1},
        {"a later record of the same level replaces an earlier one", {},
         reply4(R"([{"l": "4", "c": 500, "t": 1}, {"l": "4", "c": 400, "t": 2}])"), {{4, 400, 2}}, false, 5, 1},
        {"an integer level is read as the text form", {}, reply4(R"([{"l": 6, "c": 5, "t": 1}])"), {{6, 5, 1}},
         false, 7, 1},
        {"unstarred server records open nothing", {}, reply4(R"([{"l": "20", "c": 5, "t": 0}])"), {{20, 5, 0}},
         false, 1, 1},
        // No "r" at all: the server holds no records of the player, as with an empty one.
        {"a reply without records with local records uploads them all", {{3, 1000, 2}, {7, 50, 1}}, R"({"m": 4})",
         {{3, 1000, 2}, {7, 50, 1}}, true, kUntouchedMaxUnlock, 0},
        {"a reply without records and no local ones asks for the friend list", {}, R"({"m": 4})", {}, false,
         kUntouchedMaxUnlock, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prepare(c.local);
        // An upload from an earlier case stays on the app, so a non-null pointer proves nothing by
        // itself. Holding the old object also keeps its address from being reused, which makes the
        // pointer comparison below reliable.
        const Ref<KXScoredb> uploadBefore = app->lastScoreUpload();
        // Created after prepare, so the save made there is not counted.
        deliveryfixture::SaveWrites writes;
        app->didReciveScores(bytes(c.reply));
        EXPECT_EQ(tableOf(save()), tableFrom(c.after));
        EXPECT_EQ(save()->nm_maxUnlockLevel(), c.maxUnlock);
        EXPECT_EQ(writes.count(), c.writes);
        Ref<GameSaveInfos> saved = savedRecord();
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(tableOf(saved.get()), tableFrom(c.after)) << "the file lags behind the record";
        EXPECT_EQ(saved->nm_maxUnlockLevel(), c.maxUnlock);
        KXScoredb* upload = app->lastScoreUpload();
        if (c.upload) {
            ASSERT_NE(upload, nullptr);
            ASSERT_NE(upload, uploadBefore.get()) << "no upload was made";
            // The answer to the upload has to come back to the app, because that answer is what
            // triggers the friend list request.
            EXPECT_EQ(upload->delegate(), static_cast<KXScoredbDelegate*>(app.get()));
            const Value request = Value::fromObject(upload->lastRequest());
            EXPECT_EQ(request["m"].intValue(), 1);
            EXPECT_EQ(request["i"].asString(), "player-7");
            std::vector<Rec> all = c.after;
            // Sorted by number to match uploaded().
            std::sort(all.begin(), all.end());
            // The upload carries the whole merged table, not just the winning records: with level
            // 3 local and level 9 from the server, both are sent.
            EXPECT_EQ(uploaded(upload->lastRequest()), all) << "every local record goes up";
            EXPECT_EQ(app->friendListRequests, 0) << "the friend list waits for the upload's answer";
        } else {
            EXPECT_EQ(upload, uploadBefore.get()) << "an upload was made";
            // With nothing to upload there is no answer to wait for, so the friend list is asked
            // for at once, exactly one time.
            EXPECT_EQ(app->friendListRequests, 1);
        }
    }
}

TEST_F(Merge, TheUploadsAnswerAsksForTheFriendList) {
    prepare({});
    app->didReciveScores(bytes(R"({"m": 1})"));
    EXPECT_EQ(app->friendListRequests, 1);
    // Other reply types do nothing.
    for (const char* other : {R"({"m": 0})", R"({"m": 2, "r": []})", R"({"m": 3, "r": []})", R"({"r": []})"}) {
        SCOPED_TRACE(other);
        deliveryfixture::SaveWrites writes;
        app->didReciveScores(bytes(other));
        // Still the one request from the "m": 1 reply above; the count is not reset inside this
        // loop.
        EXPECT_EQ(app->friendListRequests, 1);
        EXPECT_EQ(writes.count(), 0);
        EXPECT_EQ(app->lastScoreUpload(), nullptr);
    }
}

// Calls setMaxUnlock directly, without a reply. The result is the highest level with at least one
// star plus one, held at 75, or 1 when no record has a star.
TEST_F(Merge, TheHighestOpenedLevelFollowsTheTopStarredRecordUpTo75) {
    struct Case {
        const char* what;
        std::vector<Rec> local;
        int32_t maxUnlock;
    };
    std::vector<Rec> upTo12;
    // 1 + l % 3 gives 1 to 3 stars, so every level counts. Going past 9 matters because the keys
    // are text: "9" sorts after "12", and a search by text order would give 10 instead of 13.
    for (int32_t l = 1; l <= 12; ++l) upTo12.push_back({l, 100 * l, 1 + l % 3});
    const Case cases[] = {
        {"starred up to 12", upTo12, 13},
        {"a starred 80", {{80, 5, 1}}, 75},
        {"a starred 73", {{73, 5, 1}}, 74},
        {"a starred 74", {{74, 5, 1}}, 75},
        {"a starred 75", {{75, 5, 2}}, 75},
        {"a starred 76", {{76, 5, 3}}, 75},
        {"no starred record", {{50, 900, 0}}, 1},
        {"no record", {}, 1},
        {"an unstarred record above a starred one", {{12, 100, 1}, {40, 900, 0}}, 13},
        {"a damaged record at the int32 maximum", {{INT_MAX, 1, 1}}, 75},
    };
    // The INT_MAX case guards the order of the arithmetic: adding one before applying the limit
    // would overflow int32_t.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prepare(c.local);
        app->setMaxUnlock();
        EXPECT_EQ(save()->nm_maxUnlockLevel(), c.maxUnlock);
    }
}

TEST_F(Merge, RecordsOutsideTheirBoundsAreSkipped) {
    // Each bad record beside one good one (level 2): only the good one lands. The levels run from 1 to the last
    // classic level's number (250 in this game).
    const std::string past = std::to_string(kClassicLevelCount + 1);
    // A text level must be plain decimal digits without sign, leading zero, space or tail, and a
    // numeric one must be a whole number. Scores must be numbers from 0 to 2147483647, so
    // 2147483648 is one too many. The last entries are not dictionaries at all.
    const std::string bad[] = {
        R"({"l": "0", "c": 10, "t": 1})",          R"({"l": ")" + past + R"(", "c": 10, "t": 1})",
        R"({"l": "x", "c": 10, "t": 1})",          R"({"l": "", "c": 10, "t": 1})",
        R"({"l": "-3", "c": 10, "t": 1})",         R"({"l": "+3", "c": 10, "t": 1})",
        R"({"l": "03", "c": 10, "t": 1})",         R"({"l": "3 ", "c": 10, "t": 1})",
        R"({"l": "3x", "c": 10, "t": 1})",         R"({"l": "1000", "c": 10, "t": 1})",
        R"({"l": 0, "c": 10, "t": 1})",            R"({"l": )" + past + R"(, "c": 10, "t": 1})",
        R"({"l": 3.5, "c": 10, "t": 1})",          R"({"l": true, "c": 10, "t": 1})",
        R"({"c": 10, "t": 1})",                    R"({"l": "3", "t": 1})",
        R"({"l": "3", "c": 10})",                  R"({"l": "3", "c": 10, "t": 5})",
        R"({"l": "3", "c": 10, "t": 4})",          R"({"l": "3", "c": 10, "t": -1})",
        R"({"l": "3", "c": -1, "t": 1})",          R"({"l": "3", "c": 2147483648, "t": 1})",
        R"({"l": "3", "c": "900", "t": 1})",       R"({"l": "3", "c": 900.5, "t": 1})",
        R"({"l": "3", "c": null, "t": 1})",        R"({"l": "3", "c": 10, "t": "2"})",
        R"({"l": "3", "c": 10, "t": true})",       R"({"l": "3", "c": [10], "t": 1})",
        R"("l")",                                  R"(7)",
        R"(null)",                                 R"([{"l": "3", "c": 10, "t": 1}])",
    };
    for (const std::string& record : bad) {
        SCOPED_TRACE(record);
        prepare({});
        // The bad record stands first, so the merge has to carry on past it to reach level 2.
        app->didReciveScores(bytes(reply4("[" + record + R"(, {"l": "2", "c": 7, "t": 1}])")));
        EXPECT_EQ(tableOf(save()), tableFrom({{2, 7, 1}}));
        // Level 2 has a star, so level 3 is open. A starred level 3 that slipped in would make
        // this 4.
        EXPECT_EQ(save()->nm_maxUnlockLevel(), 3);
    }
    // The bounds themselves are accepted.
    prepare({});
    app->didReciveScores(bytes(reply4(R"([{"l": "1", "c": 0, "t": 0}, {"l": ")" + std::to_string(kClassicLevelCount) +
                                      R"(", "c": 2147483647, "t": 3}, {"l": "74", "c": 1, "t": 3}])")));
    // Lowest and highest level, score and star count in one reply. Level 1 without a score or
    // stars is still stored.
    EXPECT_EQ(tableOf(save()), tableFrom({{1, 0, 0}, {kClassicLevelCount, INT_MAX, 3}, {74, 1, 3}}));
    EXPECT_EQ(save()->nm_maxUnlockLevel(), 75);
}

TEST_F(Merge, MalformedRepliesChangeNothing) {
    std::string hugeJunk = R"({"m": 4, "r": [)";
    // A well-formed list with 50000 entries, none of them a valid record, must count as no change
    // and cause no write.
    for (int i = 0; i < 50000; ++i) hugeJunk += i ? R"(,{"l": "x"})" : R"({"l": "x"})";
    hugeJunk += "]}";
    // The brackets balance, so the depth of nesting is the only unusual thing for the parser.
    std::string deep = R"({"m": 4, "r": )" + std::string(5000, '[') + std::string(5000, ']') + "}";
    // Where a record is given, its score is mostly 5000, above the local 1000, so accepting it
    // would show in the table. 4294967300 is 2^32 + 4: cut to 32 bits it would become 4 and pass
    // for a merge reply.
    const std::string replies[] = {
        "",
        "not json",
        R"({"m": 4, "r": [)",
        "[1, 2]",
        R"("text")",
        "42",
        "null",
        R"({"m": 4, "r": null})",
        R"({"m": 4, "r": {"l": "3", "c": 10, "t": 1}})",
        R"({"m": 4, "r": "[{\"l\": \"3\", \"c\": 10, \"t\": 1}]"})",
        R"({"m": 4, "r": 17})",
        R"({"m": "x", "r": [{"l": "3", "c": 5000, "t": 3}]})",
        R"({"m": 4.5e300, "r": [{"l": "3", "c": 5000, "t": 3}]})",
        R"({"m": 4294967300, "r": [{"l": "3", "c": 5000, "t": 3}]})",
        R"({"m": 4, "r": [{"l": "3", "c": "5000", "t": 3}]})",
        std::string("{\"m\": 4, \"r\": [{\"l\": \"3\", \"c\": 5000, \"t\": 3}]}\0", 45),
        hugeJunk,
        deep,
    };
    for (const std::string& reply : replies) {
        // Cut to 80 characters because the largest reply would flood the failure message.
        SCOPED_TRACE(reply.substr(0, 80));
        prepare({{3, 1000, 2}});
        const Table before = tableOf(save());
        // The raw bytes are compared later, so even a rewrite with equal content in another form
        // would be noticed.
        const std::string fileBefore = slurp(savePath());
        deliveryfixture::SaveWrites writes;
        app->didReciveScores(bytes(reply));
        EXPECT_EQ(tableOf(save()), before);
        EXPECT_EQ(save()->nm_maxUnlockLevel(), kUntouchedMaxUnlock);
        EXPECT_EQ(writes.count(), 0);
        EXPECT_EQ(slurp(savePath()), fileBefore);
    }
    // Nil (a reply that did not decipher) does nothing either.
    prepare({{3, 1000, 2}});
    app->didReciveScores(nullptr);
    EXPECT_EQ(app->friendListRequests, 0);
    EXPECT_EQ(save()->nm_maxUnlockLevel(), kUntouchedMaxUnlock);
}

TEST_F(Merge, AHugeReplyMergesOncePerLevel) {
    std::string records = "[";
    for (int i = 0; i < 50000; ++i) {
        // Each of the 250 levels occurs 200 times with rising scores. Level 3 ends at 49752, below
        // the local 1000000, and level 250 ends at i = 49999.
        const int level = 1 + i % 250;
        records += (i ? "," : "") + std::string(R"({"l": ")") + std::to_string(level) + R"(", "c": )" +
                   std::to_string(i) + R"(, "t": 1})";
    }
    records += "]";
    prepare({{3, 1000000, 3}});
    deliveryfixture::SaveWrites writes;
    app->didReciveScores(bytes(reply4(records)));
    const Table t = tableOf(save());
    EXPECT_EQ(t.size(), 250u);
    EXPECT_EQ(t.at("3"), (Rec{3, 1000000, 3})) << "the higher local score stays";
    EXPECT_EQ(t.at("250"), (Rec{250, 49999, 1})) << "the last record of a level wins";
    EXPECT_EQ(save()->nm_maxUnlockLevel(), 75);
    // One write for the whole reply, not one per record or per level.
    EXPECT_EQ(writes.count(), 1);
    // The local record of level 3 beats the server's, which is enough to cause an upload.
    ASSERT_NE(app->lastScoreUpload(), nullptr);
}

}  // namespace merge
