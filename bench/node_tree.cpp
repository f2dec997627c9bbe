// Figures for the node tree and the frame: visiting a scene of N nodes (transforms cached or all dirty),
// and one director frame without a view (scheduler pass, visit, no GL).
#include <benchmark/benchmark.h>

#include "director/CCDirector.h"
#include "director/CCDirectorDisplayLink.h"
#include "nodes/CCNode.h"
#include "nodes/CCScene.h"
#include "support/SharedInstances.h"

namespace {

// A root with `groups` children of `perGroup` leaves each, at mixed z orders and rotations.
CCNode* buildTree(int groups, int perGroup) {
    CCNode* root = CCScene::node();
    for (int g = 0; g < groups; ++g) {
        CCNode* group = CCNode::node();
        group->setPosition(ccp(g * 3.f, g * 2.f));
        group->setRotation(g * 7.f);
        for (int i = 0; i < perGroup; ++i) {
            CCNode* leaf = CCNode::node();
            leaf->setContentSize(CGSizeMake(10, 10));
            leaf->setAnchorPoint(ccp(0.5f, 0.5f));
            leaf->setPosition(ccp(i * 1.f, i * 0.5f));
            group->addChild(leaf, (i * 37) % 11 - 5);
        }
        root->addChild(group, g % 3);
    }
    return root;
}

void BM_VisitCached(benchmark::State& state) {
    AutoreleasePool pool;
    CCNode* root = buildTree(10, static_cast<int>(state.range(0)) / 10);
    root->visit();
    for (auto _ : state) root->visit();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    SharedInstances::resetAll();
}
BENCHMARK(BM_VisitCached)->Arg(100)->Arg(1000)->Arg(10000);

void BM_VisitAllDirty(benchmark::State& state) {
    AutoreleasePool pool;
    CCNode* root = buildTree(10, static_cast<int>(state.range(0)) / 10);
    float angle = 0;
    for (auto _ : state) {
        angle += 1;
        for (NSObject* g : *root->children())
            for (NSObject* leaf : *static_cast<CCNode*>(g)->children()) static_cast<CCNode*>(leaf)->setRotation(angle);
        root->visit();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    SharedInstances::resetAll();
}
BENCHMARK(BM_VisitAllDirty)->Arg(1000);

void BM_FrameWithoutView(benchmark::State& state) {
    AutoreleasePool pool;
    auto* director = static_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector());
    director->runWithScene(static_cast<CCScene*>(buildTree(10, static_cast<int>(state.range(0)) / 10)));
    double t = 1;
    for (auto _ : state) director->mainLoop(t += 1 / 60.0);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    SharedInstances::resetAll();
}
BENCHMARK(BM_FrameWithoutView)->Arg(1000);

}  // namespace
