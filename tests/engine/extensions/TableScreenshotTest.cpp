// A headless render of a table view caught mid-scroll, while it coasts after a flick.
#include <gtest/gtest.h>

#include "ExtensionsTestSupport.h"
#include "extensions/CCTableView.h"
#include "nodes/CCLayer.h"

using namespace exttest;

namespace {

class BarCell : public CCTableViewCell {
public:
    static CGSize cellSize() { return CGSizeMake(240, 40); }
};

// Cells are coloured rows with a white bar whose length tells the index (6 points an index).
class Bars : public CCTableViewDataSource {
public:
    CCTableViewCellClass cellClassForTable(CCTableView*) override { return &BarCell::cellSize; }
    unsigned int numberOfCellsInTableView(CCTableView*) override { return 40; }
    CCTableViewCell* table(CCTableView* t, unsigned int idx) override {
        CCTableViewCell* cell = t->dequeueCell();
        if (!cell) cell = CCTableViewCell::cell<BarCell>();
        const bool even = idx % 2 == 0;
        CCLayerColor* row = CCLayerColor::layerWithColor(even ? ccc4(40, 90, 160, 255) : ccc4(200, 120, 40, 255), 240, 36);
        CCLayerColor* bar = CCLayerColor::layerWithColor(ccc4(255, 255, 255, 255), 6.f * static_cast<float>(idx) + 2, 12);
        bar->setPosition(ccp(4, 12));
        row->addChild(bar);
        cell->setNode(row);
        return cell;
    }
};

}  // namespace

TEST_F(Stage, TableViewMidScroll) {
    Bars bars;
    CCLayerColor* backdrop = CCLayerColor::layerWithColor(ccc4(20, 20, 30, 255));
    scene->addChild(backdrop);
    CCTableView* t = CCTableView::tableViewWithDataSource(&bars, CGSizeMake(240, 360));
    t->setPosition(ccp(40, 60));
    scene->addChild(t);
    t->reloadData();
    t->setContentOffset(ccp(0, -600));
    frame();
    // A flick upwards: the content follows the finger, then coasts on.
    down(160, 100);
    move(160, 140);
    move(160, 180);
    move(160, 220);
    up(160, 220);
    frames(8);
    const CGPoint offset = t->contentOffset();
    EXPECT_GT(offset.y, -480);  // past the 120 points the finger moved, still coasting
    EXPECT_LT(offset.y, -120);
    EXPECT_TRUE(t->bounces());
    hv->frame();
    const platform::Image img = hv->view->readPixels();
    ASSERT_EQ(img.width, 320);
    // Left of the table the backdrop shows. The table does not clip: the rows of its visible range that
    // reach past its window are drawn there too; rows that left the range have been recycled.
    EXPECT_LE(t->cellsUsed().size(), 11u);
    const uint8_t* outside = img.pixel(10, 240);
    EXPECT_NEAR(outside[0], 20, 3);
    std::string message;
    EXPECT_TRUE(platform::matchesGolden(img, std::string(OBEL_TEST_DATA_DIR) + "/table_mid_scroll.png", 3, &message))
        << message;
}
