#pragma once
// A scroll view on a 1080 x 1920 canvas for the recycling lists: the view (the visible plane) at the
// canvas centre with a ScrollRect, its content, plain touchable cells, and a journal of every fill.

#include "backends/headless/ScriptedPointer.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScrollRect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pv::test {

struct Fill {
    Node* cell;
    int index;
};

class ListFixture : public ::testing::Test {
protected:
    ListFixture() {
        Screen::SetSize({1080, 1920}, {1080, 1920});
        canvasNode = Node::Create("Canvas");
        canvasNode->AddComponent<Canvas>();
    }

    // The view, `plane` in size, with its content filling it across the scroll axis.
    void MakeView(Vec2 plane, bool vertical) {
        view = Node::Create("List", canvasNode);
        view->sizeDelta = plane;
        view->AddComponent<Graphic>();
        content = Node::Create("Content", view);
        content->anchorMin = {0, 1};
        content->anchorMax = {0, 1};
        content->pivot = {0, 1};
        content->sizeDelta = plane;
        scroll = view->AddComponent<ScrollRect>();
        scroll->SetContent(content);
        scroll->SetHorizontal(!vertical);
        scroll->SetVertical(vertical);
    }

    // A plain cell of `size` that catches touches (so drags start on cells, as in a real list).
    static Node* MakeCell(Node* parent, Vec2 size) {
        Node* cell = Node::Create("Cell", parent);
        cell->sizeDelta = size;
        cell->AddComponent<Graphic>();
        return cell;
    }

    // The active cells under the content.
    std::vector<Node*> LiveCells() const {
        std::vector<Node*> live;
        for (const auto& child : content->Children())
            if (child->ActiveSelf()) live.push_back(child.get());
        return live;
    }

    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.Tick(1.0f / 60);
    }

    Engine engine;
    Node* canvasNode = nullptr;
    Node* view = nullptr;
    Node* content = nullptr;
    ScrollRect* scroll = nullptr;
    ScriptedPointer finger{engine};
    std::vector<Fill> fills;
};

} // namespace pv::test
