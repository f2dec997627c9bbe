// The micro-blog's share facade, class operations only. The player counts as logged in, and sending does
// nothing on this system; an implementation that sends must keep the picture and the message.
//
//   if (ShareWeibo::isWeiboLogin()) ShareWeibo::sendWeibo(picture, SharePreviewLayer::kShareMessage);
#pragma once

#include <functional>
#include <string>

#include "nodes/CCNode.h"

class UIImage;

class ShareWeibo : public CCNode {
public:
    static bool isWeiboLogin() { return true; }
    // Does nothing here but record "sendWeibo" with the message.
    static void sendWeibo(UIImage* image, const std::string& msg);

    using CallRecorder = std::function<void(const std::string& operation, const std::string& argument)>;
    static void setCallRecorder(CallRecorder recorder);
};
