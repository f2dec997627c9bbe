// What the level flow, menu and meta-game screens use of the common library, each line with the library test
// that covers it. Lines no library test covers get their test here.
//
//   line                                                        covered by
//   ----------------------------------------------------------  ----------------------------------------------
//   aesEncryptData / aesDecryptData: AES-128 ECB, PKCS#7, the   Crypto.AES128ECBVectorsOfFIPS197AndSP80038A,
//     first 16 key bytes, nil on failure                          Crypto.PaddingLengths,
//                                                                 Crypto.AESUsesTheFirstSixteenKeyBytesAndRefusesBadInput
//                                                                 (tests/commonlibs/kxutility/CryptoTest.cpp)
//   md5Data: the 16-byte digest                                 Crypto.MD5SuiteOfRFC1321
//   hmacSha1Data: keyed with the UTF-8 bytes of the text        Crypto.HMACSHA1CasesOfRFC2202,
//                                                                 Crypto.HMACKeyLengthCountsBytesNotCharacters
//   NSData(Hex) toUpperCaseHexString: "%02X" per byte           Encodings.HexWithFixedFormats
//   KXDevice::uuidForVelmora: 32 upper-case hex digits, the     DeviceUUID.* (tests/commonlibs/kxutility/DeviceTest.cpp;
//     same every call; nil when no identity can be had            the nil rule: DeviceUUID.AnUnusableKeychainGivesNoIdentity,
//                                                                 DeviceUUID.AStoredIdentityOfTheWrongLengthIsNone)
//   KXDevice::systemVersion (missing parts 0)                   KXDevice.SystemVersionComesFromTheProfile
//   KXVersion::GnuVersion "%u.%u.%u"                            KXVersionParse.ReadsEachPieceLikeAtoi,
//                                                                 KXVersion.PackedValueAndFieldWidths; the two
//                                                                 together as the screens use them: below
//   KXApplicationInformation valueForItem (CFBundleIdentifier,  ApplicationInformation.ReadsTheFixture
//     CFBundleVersion as stored)                                  (tests/commonlibs/kxutility/ApplicationInformationTest.cpp)
//   NSBundle(KXNSBundleExtention)::iTunesSaleID ("KXAppStoreID") ApplicationInformation.ReadsTheFixture,
//                                                                 TempBundle.StoreIdentifierTable
//   KXRatingUtility::reviewWithID                               RecordingOpener.StorePagesGoThroughTheOpener
//   KXGameCenter: isGameCenterAvailable, sharedInstance,        GameCenterTest.AvailabilityNeedsTheServiceAndSystem410,
//     isLocalUserAuthenticated, submitHighScore:category:         GameCenterTest.AuthenticationAnswersOnTheMainQueueAndNotTwice,
//     (the cached best updated first on a new record)             GameCenterTest.ScoresCountAsRecordsByTheCachedLocalScore,
//                                                                 GameCenterOnLinux.TheSorryPathIsTaken
//                                                                 (tests/commonlibs/online/GameCenterTest.cpp)
//   KXStatisticsEngine sharedInstance, record:data: (only when  StatisticsTest.EventsWaitForTheSessionAndErrorsDoNot
//     recording is on; no result, failures silent)                (tests/commonlibs/online/ServicesTest.cpp)
//   KXCScrollLayer (the leaderboard strip's subclass at -128,   ScrollLayerContract.* (ScrollLayerContractTest.cpp)
//     not swallowing; content size as the visible area)
//   KXCUIScrollLayer (offset limits and placement, delegate,    UIScrollLayerContract.* (UIScrollLayerContractTest.cpp)
//     the frame step, clipping, subclasses at -128)
//   KXCUIExhibitionLayer (margin, scale, pages, the index,      ExhibitionLayerContract.* (ExhibitionLayerContractTest.cpp)
//     didEndRollPage, touches on and off, nil delegate)
#include <gtest/gtest.h>

#include "KXUtility/KXDevice.h"
#include "KXUtility/KXVersion.h"
#include "platform/DeviceProfile.h"

// The system version as the screens print it: a version the system gives in fewer parts prints its missing
// parts as 0, and each part unsigned.
TEST(CommonLibraryContract, TheSystemVersionPrintsInThreePartsWithMissingPartsZero) {
    struct Case {
        const char* system;
        const char* printed;
    };
    for (const Case& c : {Case{"7.1", "7.1.0"}, Case{"8", "8.0.0"}, Case{"6.1.3", "6.1.3"}, Case{"10.0.65535", "10.0.65535"}}) {
        platform::DeviceProfile p = *platform::profileNamed("phone");
        p.systemVersion = c.system;
        platform::ScopedDeviceProfile scoped(p);
        KXVersion* v = KXDevice::systemVersion();
        ASSERT_NE(v, nullptr) << c.system;
        EXPECT_EQ(v->GnuVersion(), c.printed) << c.system;
    }
}
