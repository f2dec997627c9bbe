// A node that shows a text, as labels do: what the harness's button search reads a caption from.
#pragma once

#include <string>

#include "labels/CCLabelProtocol.h"
#include "nodes/CCNode.h"
#include "support/NSObject.h"

namespace harnesstest {

class TextNode : public CCNode, public CCLabelProtocol {
public:
    static TextNode* withText(const std::string& t) {
        TextNode* n = obelCreate<TextNode>();
        n->setString(t);
        return n;
    }
    void setString(const std::string& text) override { _text = text; }
    std::string string() const override { return _text; }

private:
    std::string _text;
};

}  // namespace harnesstest
