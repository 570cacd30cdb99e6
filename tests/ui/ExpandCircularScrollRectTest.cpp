#include "ListFixture.h"

#include "ui/ExpandCircularScrollRect.h"

#include <map>

using namespace pv;
using namespace pv::test;

namespace {

// Rows of 100 with gaps of 10; an open row's tip area is 200 high with 20 around it, so the rows
// after it move down by 200 + 2 * 20 - 10.
constexpr float kRow = 100, kGap = 10, kTip = 200, kTipGap = 20, kShift = kTip + 2 * kTipGap - kGap;
constexpr Vec2 kPlane{600, 1000};

struct ExpandFill {
    int index;
    bool needInit, isOpen, animate;
};

class ExpandTest : public ListFixture {
protected:
    ExpandTest() {
        MakeView(kPlane, true);
        list = view->AddComponent<ExpandCircularScrollRect>();
        list->m_Spacing = kGap;
        list->m_ExpandTipsHeight = kTip;
        list->m_TipsSpacing = kTipGap;
        list->m_Row = 3; // a single column whatever the template says
        list->SetCellTemplate([](Node* parent) { return MakeCell(parent, {560, kRow}); });
        list->Init([this](Node* cell, int index, bool needInit, bool isOpen, bool animate) {
            journal.push_back({index, needInit, isOpen, animate});
            shownBy[cell] = index;
        });
    }
    // Where row i belongs with row `open` open (-1: none).
    static float RowY(int i, int open) {
        const auto f = static_cast<float>(i);
        return -(f * kRow + (f + 1) * kGap + (open >= 0 && i > open ? kShift : 0));
    }
    // Every cell in view stands at its row's place and shows that row.
    void CheckPlaces(int open) {
        int live = 0;
        for (const CellInfo& e : list->CellInfos()) {
            Node* cell = e.obj.Get();
            if (!cell) continue;
            ++live;
            EXPECT_FLOAT_EQ(cell->anchoredPosition.y, RowY(e.Index, open)) << "row " << e.Index;
            EXPECT_EQ(shownBy[cell], e.Index) << "a cell shows another row";
        }
        EXPECT_EQ(static_cast<std::size_t>(live), LiveCells().size());
        EXPECT_GT(live, 0);
    }

    ExpandCircularScrollRect* list = nullptr;
    std::vector<ExpandFill> journal;
    std::map<Node*, int> shownBy;
};

struct Tap {
    int index;
    bool isExpand;
};

struct OpenCase {
    const char* name;
    int showAt;
    bool showOpen;
    int notCanOpen;
    std::vector<Tap> taps;
    bool expanded;
    int open; // the open row, or -1
};

class ExpandOpenTest : public ExpandTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(ExpandOpenTest, OpensOneRowAtATimeAndSlidesTheRowsAfterIt) {
    const OpenCase& c = GetParam();
    list->ShowList(300, c.showAt, c.showOpen, c.notCanOpen);
    EXPECT_FLOAT_EQ(list->CellSize().y, kRow);
    for (const Tap& tap : c.taps) {
        list->OnClickCell(tap.index, tap.isExpand);
        Frame(3);
    }
    Frame(30);
    EXPECT_EQ(list->IsExpand(), c.expanded);
    EXPECT_EQ(list->IsExpand() ? list->CurOpenIndex() : -1, c.open);
    CheckPlaces(c.open);
    EXPECT_FLOAT_EQ(content->Size().y,
                    std::max(300 * (kRow + kGap) + (c.open >= 0 ? kTip + kTipGap : 0), kPlane.y));
    // The last word on each row in view says whether it is the open one.
    std::map<int, bool> isOpen;
    for (const ExpandFill& f : journal)
        isOpen[f.index] = f.isOpen;
    for (const auto& [index, open] : isOpen)
        EXPECT_EQ(open, index == c.open) << "row " << index;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandOpenTest,
    ::testing::Values(OpenCase{"NothingOpen", 0, false, -1, {}, false, -1},
                      OpenCase{"ShownOpen", 4, true, -1, {}, true, 4},
                      OpenCase{"ShownOpenOnTheBarredRow", 3, true, 3, {}, false, -1},
                      OpenCase{"TapOpens", 0, false, -1, {{2, true}}, true, 2},
                      OpenCase{"TapOnTheBarredRowDoesNothing", 0, false, 3, {{3, true}}, false, -1},
                      OpenCase{"TapTheOpenRowClosed", 0, false, -1, {{2, true}, {2, false}}, false, -1},
                      OpenCase{"TapTheOpenRowStillOpen", 0, false, -1, {{2, true}, {2, true}}, true, 2},
                      OpenCase{"TapAnotherMovesTheOpening", 0, false, -1, {{2, true}, {5, true}}, true, 5},
                      OpenCase{
                          "ReopenAfterClosing", 0, false, -1, {{2, true}, {2, false}, {6, true}}, true, 6}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ExpandTest, ClosingSlidesTheRowsBackUpOverAThirdOfASecondAndRedrawsTheClosingRow) {
    list->ShowList(300, 0, true, -1);
    ASSERT_EQ(list->CurOpenIndex(), 0);
    CheckPlaces(0);
    journal.clear();
    list->OnClickCell(0, false);
    // The row that closes is redrawn with its own animation; rows that the slide brings into view
    // are filled as they get their cells, without one.
    std::vector<int> animated, filled;
    for (const ExpandFill& f : journal) {
        EXPECT_FALSE(f.isOpen);
        (f.animate ? animated : filled).push_back(f.index);
        EXPECT_TRUE(f.animate || f.needInit);
    }
    EXPECT_EQ(animated, std::vector<int>{0});
    EXPECT_EQ(filled, (std::vector<int>{9, 10, 11}));
    Node* row3 = list->CellInfos()[3].obj.Get();
    ASSERT_NE(row3, nullptr);
    Frame(9); // 0.15 s
    EXPECT_LT(row3->anchoredPosition.y, RowY(3, -1) - 1);
    EXPECT_GT(row3->anchoredPosition.y, RowY(3, 0) + 1);
    Frame(10);
    CheckPlaces(-1);
}

TEST_F(ExpandTest, ASecondShowListRebuildsEveryCellFromThePool) {
    list->ShowList(300, 0, false, -1);
    journal.clear();
    list->ShowList(300, 0, false, -1);
    ASSERT_FALSE(journal.empty());
    for (const ExpandFill& f : journal)
        EXPECT_TRUE(f.needInit) << "row " << f.index;
    EXPECT_EQ(journal.size(), LiveCells().size());
    CheckPlaces(-1);
}

TEST_F(ExpandTest, CellsRecycledWhileTheRowsSlideGoWhereTheirNewRowsAre) {
    list->ShowList(300, 0, false, -1);
    list->OnClickCell(1, true);
    Frame(2);
    // Thrown far down the list while the rows are still sliding.
    scroll->SetVerticalNormalizedPosition(0.5f);
    Frame(40);
    CheckPlaces(1);
    scroll->SetVerticalNormalizedPosition(1);
    Frame(40);
    CheckPlaces(1);
}

} // namespace
