// Clouds: colours (9 is white and stays 9), wear 220, 180, gone with the holder, the drift's legs, the colour
// timer, archived clouds good and bad. Butterfly without its picture is nil.
#include "BoardTestSupport.h"
#include "platform/FileRead.h"
#include "KeyCoder.h"
#include "play/BallColor.h"
#include "play/Cloud.h"
#include "support/CCArray.h"
#include "support/NSKeyedArchiver.h"
#include "support/NSString.h"

using boardtest::BoardTest;

namespace {
// Covers clouds through their whole life: tinting, wearing out, drifting, changing colour on a
// timer and coming back from an archive. Clouds are made either from a picture and a colour, or by
// this helper, which fills a keyed coder by hand so that a test can give values that a normal
// archive would not hold. An absent file name leaves its key out. Tests that need movement or
// removal place the cloud and its top picture together in a holder on the scene, because both
// pictures must change together.
Cloud* decoded(std::optional<std::string> file, int color, int left, bool mutableCloud) {
    obeltest::KeyCoder c;
    if (file) c.objects["key_FileName"] = NSString::stringWithString(*file);
    c.ints["key_color"] = color;
    c.ints["key_disappear_Need_Times"] = left;
    c.bools["key_isMutable"] = mutableCloud;
    return obeltest::decodedWith<Cloud>(c);
}
}  // namespace

class CloudTest : public BoardTest {
protected:
    // A cloud with its top picture in a holder layer on the scene, as the level controller builds it.
    Cloud* cloudInHolder(int color, CCNode** holderOut = nullptr) {
        Cloud* cloud = Cloud::cloudWithFile("im19_1.png", color);
        // This is EXPECT and not ASSERT because gtest's ASSERT macros return without a value,
        // which a function returning a pointer cannot do.
        EXPECT_NE(cloud, nullptr);
        CCSprite* top = CCSprite::spriteWithFile("im19_0.png");
        // The top picture is a sibling of the cloud in the holder and not its child. The cloud
        // therefore does not pass on its position by itself and needs this pointer to reach the
        // picture.
        cloud->setTopCloud(top);
        CCNode* holder = CCNode::node();
        holder->addChild(cloud);
        holder->addChild(top);
        scene()->addChild(holder, 10);
        if (holderOut) *holderOut = holder;
        return cloud;
    }
};

TEST_F(CloudTest, ColoursTintByTheBallTableAndNineIsWhite) {
    // Colour 8 is included because the ball table is used beyond the seven colours that the timer
    // draws from.
    for (int c : {1, 4, 7, 8}) EXPECT_EQ(Cloud::cloudWithFile("im19_1.png", c)->color(), ballColor3B(c)) << c;
    Cloud* nine = Cloud::cloudWithFile("im19_1.png", 9);
    EXPECT_EQ(nine->color(), ccc3(255, 255, 255));
    EXPECT_EQ(nine->cloudColor(), 9);
    EXPECT_EQ(nine->disappearNeedTimes(), 3);
    EXPECT_FALSE(nine->isMutable());
    EXPECT_EQ(Cloud::cloudWithFile("no-such-cloud.png", 1), nullptr);
}

TEST_F(CloudTest, ThreeRecolouringsWearTheCloudTo220Then180ThenGone) {
    CCNode* holder = nullptr;
    // The Ref keeps the cloud alive after the third pass has taken its holder off the scene, since
    // the test goes on to call it.
    Ref<Cloud> cloud = cloudInHolder(2, &holder);
    // The call answers true only on the pass that removes the cloud. The count goes from 3 to 2 at
    // opacity 220, to 1 at 180, and then to 0.
    EXPECT_FALSE(cloud->minusCloundDisappearTimes());
    EXPECT_EQ(cloud->opacity(), 220);
    EXPECT_EQ(cloud->topCloud()->opacity(), 220);
    EXPECT_FALSE(cloud->minusCloundDisappearTimes());
    EXPECT_EQ(cloud->opacity(), 180);
    EXPECT_EQ(cloud->topCloud()->opacity(), 180);
    // Checked just before the last pass, to show that wear alone does not take the holder away.
    EXPECT_EQ(holder->parent(), scene());
    EXPECT_TRUE(cloud->minusCloundDisappearTimes());
    EXPECT_EQ(scene()->children()->count(), 0u);  // the holder went with its cloud and top picture
    EXPECT_EQ(cloud->topCloud(), nullptr);
    EXPECT_FALSE(cloud->minusCloundDisappearTimes());  // a fourth pass changes nothing
}

TEST_F(CloudTest, EachDriftLegTakesThirtySeconds) {
    Cloud* cloud = cloudInHolder(1);
    cloud->setPosition(ccp(300, 250));
    const float w = cloud->contentSize().width;
    cloud->letCloudMove();
    advance(15);
    // Half of the 30 s covers half of the way to the point where the cloud is just off the right
    // edge. With a width of 100 the target is 370, so the cloud would be at 335.
    EXPECT_NEAR(cloud->position().x, 300 + (320 + w / 2 - 300) / 2, 0.5f);  // slow: a short first leg in 30 s
    advance(15);
    EXPECT_NEAR(cloud->position().x, 320 + w / 2, 0.7f);  // within a frame
    EXPECT_EQ(cloud->position().y, 250.0f);
    EXPECT_NEAR(cloud->topCloud()->position().x, 320 + w / 2, 0.7f);
    advance(30);
    // The second leg crosses the whole screen and the cloud's width, 320 + w, in the same 30 s.
    // The time is fixed per leg and the speed is not.
    EXPECT_NEAR(cloud->position().x, -w / 2, 0.7f);
}

TEST_F(CloudTest, AMutableCloudTakesANewColourEveryTenSeconds) {
    Cloud* cloud = cloudInHolder(1);
    // Set after the cloud is built, so that these two draws are left for the colour timer.
    script({3, 5});
    cloud->setMutable();
    EXPECT_TRUE(cloud->isMutable());
    // One frame before the timer is due the colour must still be the old one. The two frames that
    // follow carry the clock past 10 s.
    advance(10 - kFrame);
    EXPECT_EQ(cloud->cloudColor(), 1);
    advance(2 * kFrame);
    EXPECT_EQ(cloud->cloudColor(), 4);  // 3 % 7 + 1
    EXPECT_EQ(cloud->color(), ballColor3B(4));
    advance(10);
    // The second draw gives 5 % 7 + 1 = 6.
    EXPECT_EQ(cloud->cloudColor(), 6);
}

TEST_F(CloudTest, ArchivedCloudsComeBackWornAndBadOnesAreRefused) {
    Cloud* worn = decoded("im19_1.png", 5, 1, true);
    ASSERT_NE(worn, nullptr);
    // No opacity was put in the coder. It follows from the passes left: 1 gives 180, 2 gives 220
    // and 3 gives 255.
    EXPECT_EQ(worn->opacity(), 180);
    EXPECT_EQ(worn->cloudColor(), 5);
    EXPECT_EQ(worn->color(), ballColor3B(5));
    EXPECT_TRUE(worn->isMutable());
    EXPECT_EQ(decoded("im19_1.png", 5, 2, false)->opacity(), 220);
    EXPECT_EQ(decoded("im19_1.png", 5, 3, false)->opacity(), 255);

    EXPECT_EQ(decoded(std::nullopt, 1, 3, false), nullptr);
    // The file must be a plain name in the bundle, so a relative path with directories and an
    // absolute path are both refused.
    EXPECT_EQ(decoded("../bundle/im19_1.png", 1, 3, false), nullptr);
    EXPECT_EQ(decoded("/etc/passwd", 1, 3, false), nullptr);
    EXPECT_EQ(decoded("missing.png", 1, 3, false), nullptr);
    // The passes left must be between 1 and 3. 0 would be a cloud that is already gone, and 4 more
    // than a new cloud has.
    EXPECT_EQ(decoded("im19_1.png", 1, 0, false), nullptr);
    EXPECT_EQ(decoded("im19_1.png", 1, 4, false), nullptr);

    // Our own archive round-trips.
    Cloud* c = Cloud::cloudWithFile("im19_1.png", 3);
    // Worn once before archiving, so the copy must bring back 2 passes. A decoder that fell back
    // to a new cloud's 3 would be caught.
    c->minusCloundDisappearTimes();
    auto* back = dynamic_cast<Cloud*>(
        NSKeyedUnarchiver::unarchiveObjectWithData(NSKeyedArchiver::archivedDataWithRootObject(c)));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->fileName(), "im19_1.png");
    EXPECT_EQ(back->cloudColor(), 3);
    EXPECT_EQ(back->disappearNeedTimes(), 2);
    EXPECT_EQ(back->opacity(), 220);
}

TEST_F(CloudTest, AButterflyNeedsItsPicture) {
    // Nothing makes butterflies and the bundle carries no "hd%d_1.png".
    EXPECT_EQ(Butterfly::butterflyWithColor(3), nullptr);
}

TEST_F(CloudTest, ACloudArchivedByAnotherWriterComesBackWorn) {
    std::vector<uint8_t> bytes;
    // Reads at most 65536 bytes. The assertion ends the test on a failed read, so the unarchiver
    // is not run on an empty buffer.
    ASSERT_EQ(platform::readFile(std::string(OBEL_TEST_DATA_DIR) + "/cloud.plist", 1 << 16, bytes), platform::FileRead::Ok);
    // The cast gives null for an object of any other class, so the check below covers both a
    // failed decode and a wrong root object.
    auto* cloud = dynamic_cast<Cloud*>(NSKeyedUnarchiver::unarchiveObjectWithBytes(bytes.data(), bytes.size()));
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->cloudColor(), 4);
    EXPECT_EQ(cloud->disappearNeedTimes(), 1);
    EXPECT_EQ(cloud->opacity(), 180);
    EXPECT_TRUE(cloud->isMutable());
}
