// The chat service's share facade (a friend or the moments), class operations only. Nothing is sent on
// this system: the chat application is never installed, and the sending operations are empty. An
// implementation that sends must keep their arguments (picture, friend or moments, gift kind). Each
// sending operation is handed to the call recorder when one is set (tests and the play harness).
//
//   if (ShareWeixin::isInstallWeixin()) ShareWeixin::sendImageContent(picture, false);   // never here
//   std::string id = ShareWeixin::generateUUID();   // "3F2504E04F8941D39A0C0305E82C3301"
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "nodes/CCNode.h"

class UIImage;

class ShareWeixin : public CCNode {
public:
    // Whether the chat application is installed: never here.
    static bool isInstallWeixin() { return false; }
    // A new random (version 4) UUID as 32 upper-case hexadecimal digits without hyphens, different on
    // every call.
    static std::string generateUUID();
    // Asks friends for a gift (kind 0 or 1): does nothing here but record "sendWexinGift" with the kind.
    static void sendWexinGift(int32_t kind);
    // The chat service's answer to a request: nothing to do here.
    static void respWexinTaoxin() {}
    // The picture drawn into a new one of `size` (points, one pixel a point); nil for no picture or an
    // empty size.
    static UIImage* OriginImage(UIImage* image, CGSize size);
    // Shares a picture with a friend (`toPenyouquan` NO) or in the moments (YES): does nothing here but
    // record "sendImageContent" with "friend" or "moments".
    static void sendImageContent(UIImage* image, bool toPenyouquan);

    using CallRecorder = std::function<void(const std::string& operation, const std::string& argument)>;
    static void setCallRecorder(CallRecorder recorder);
};
